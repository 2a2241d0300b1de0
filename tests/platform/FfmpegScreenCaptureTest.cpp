// Screen recording with a real ffmpeg on a private Xvfb (and a null sink for the sound).
#include "PrivateServices.h"

#include "vesk/platform/linux/FfmpegScreenCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>


namespace vesk::test::ffmpeg_screen_capture_test {

using namespace vesk;
using namespace vesk::test;

TEST(FfmpegScreenCapture, ArgumentsKeepEveryValueWhole)
{
    // An odd width, an offset and a path with spaces, each of which must come through unharmed.
    // The path is a single list item, so it needs no quoting.
    const QStringList args = FfmpegScreenCapture::arguments(":7", QRect(1440, 0, 3025, 1964), true,
                                                            "/home/u/Screen Recording 2025-03-14 at 09.05.07.mov");
    EXPECT_EQ(args.at(args.indexOf("-video_size") + 1), QStringLiteral("3025x1964")) << "the whole display";
    // Only the odd side grows, by one: 3025 becomes 3026 and 1964 stays.
    EXPECT_EQ(args.at(args.indexOf("-vf") + 1), QStringLiteral("pad=3026:1964")) << "padded to even sizes, nothing cut";
    EXPECT_EQ(args.last(), QStringLiteral("/home/u/Screen Recording 2025-03-14 at 09.05.07.mov"));
    // indexOf finds the first -i, so the screen has to stay the first input, ahead of the sound.
    // The offset follows the display name as +x,y.
    EXPECT_EQ(args.at(args.indexOf("-i") + 1), QStringLiteral(":7+1440,0")) << "the main display's corner";
    EXPECT_TRUE(args.contains("@DEFAULT_MONITOR@"));
    EXPECT_EQ(args.at(args.indexOf("-framerate") + 1), QStringLiteral("60"));
    // The same call without sound and with an even size leaves out both the pulse input and the
    // padding.
    const QStringList even = FfmpegScreenCapture::arguments(":7", QRect(0, 0, 640, 480), false, "/m.mov");
    EXPECT_FALSE(even.contains("pulse"));
    EXPECT_FALSE(even.contains("-vf")) << "even sizes need no padding";
}

TEST(FfmpegScreenCapture, TheMainDisplayIsThePrimaryMonitorElseTheFirst)
{
    using M = FfmpegScreenCapture::Monitor;
    // As wide as both monitors side by side: 1440 + 1920 = 3360.
    const QSize screen(3360, 1080);
    const QRect left(0, 0, 1440, 900), right(1440, 0, 1920, 1080);
    struct Case {
        const char* what;
        std::vector<M> monitors;
        QRect main;
    } cases[] = {
        {"primary second", {{left, false}, {right, true}}, right},
        {"primary first", {{left, true}, {right, false}}, left},
        {"no primary: the first", {{right, false}, {left, false}}, right},
        {"no monitors: the whole screen", {}, QRect(0, 0, 3360, 1080)},
        {"a primary off the screen: the first", {{left, false}, {QRect(4000, 0, 800, 600), true}}, left},
        {"a monitor reaching past the screen is cut to it", {{QRect(3000, 0, 1920, 1080), true}}, QRect(3000, 0, 360, 1080)},
    };
    // In the last case the monitor starts at 3000 on a screen 3360 wide, so 360 of its 1920
    // columns remain. A primary wholly off the screen is passed over instead of giving an empty
    // area.
    for (const Case& c : cases)
        EXPECT_EQ(FfmpegScreenCapture::mainArea(c.monitors, screen), c.main) << c.what;
}

TEST(FfmpegScreenCapture, RecordsTheMainDisplayAndStopsCleanly)
{
    // Both sides are even, so nothing is padded and the movie must have exactly this size.
    PrivateX x(QStringLiteral("1512x982x24"));
    PrivatePulse pulse;
    const QString ffprobe = findTool("ffprobe");
    VESK_REQUIRE(!x.display.isEmpty() && !findTool("ffmpeg").isEmpty() && !ffprobe.isEmpty() && pulse.running,
                 "Xvfb, ffmpeg, ffprobe and pulseaudio");
    // Xvfb lists one RandR monitor, its one output, and keeps no monitors a client adds: the choice
    // between several is tested on lists above.
    EXPECT_EQ(FfmpegScreenCapture::mainDisplay(x.display), QRect(0, 0, 1512, 982));

    QTemporaryDir dir;
    const QString movie = dir.filePath("Screen Recording 2025-03-14 at 09.05.07.mov");
    FfmpegScreenCapture capture(x.display);
    EXPECT_TRUE(capture.ownWindowsAlwaysIncluded());
    QSignalSpy capturing(&capture, &ScreenCapture::capturing);
    QSignalSpy finished(&capture, &ScreenCapture::finished);
    QSignalSpy failed(&capture, &ScreenCapture::failed);
    capture.start(movie);
    // Waiting for either signal ends the wait at once on a failure, and the next line then prints
    // its message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capturing.size() == 1 || failed.size() > 0; }, patienceMs));
    ASSERT_EQ(failed.size(), 0) << failed.at(0).at(0).toString().toStdString();
    // Records for three seconds. The duration check below asks for only more than 1.5, which
    // leaves room for a slow start.
    QTest::qWait(3000);
    capture.stop();
    // The movie is read only after this, because ffmpeg completes a mov file as it closes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, patienceMs));
    ASSERT_EQ(finished.size(), 1) << (failed.isEmpty() ? "" : failed.at(0).at(0).toString().toStdString());

    const QString json = runTool(ffprobe, {"-v", "error", "-show_format", "-show_streams", "-of", "json", movie});
    const QJsonObject probe = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_TRUE(probe.value("format").toObject().value("format_name").toString().contains("mov"));
    // ffprobe writes the duration as a JSON string but width and height as numbers, hence the
    // different conversions.
    EXPECT_GT(probe.value("format").toObject().value("duration").toString().toDouble(), 1.5);
    bool video = false, audio = false;
    for (const auto& s : probe.value("streams").toArray()) {
        const QJsonObject stream = s.toObject();
        if (stream.value("codec_type") == "video") {
            video = true;
            EXPECT_EQ(stream.value("width").toInt(), 1512);
            EXPECT_EQ(stream.value("height").toInt(), 982);
        }
        audio = audio || stream.value("codec_type") == "audio";
    }
    EXPECT_TRUE(video);
    EXPECT_TRUE(audio) << "the default sink's sound";
}

// Each block needs more tools than the one before, so the first failure is tested even on a
// machine without Xvfb or ffmpeg.
TEST(FfmpegScreenCapture, FailuresAreReported)
{
    QTemporaryDir dir;
    {
        FfmpegScreenCapture capture(QStringLiteral(":4242"));
        QSignalSpy failed(&capture, &ScreenCapture::failed);
        capture.start(dir.filePath("a.mov"));
        // No waiting here or in the next block: start() itself reports a missing display or
        // program before it returns.
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("No display to record"));
    }
    PrivateX x;
    VESK_REQUIRE(!x.display.isEmpty(), "Xvfb");
    {
        // The second argument is the ffmpeg program to run. The display is a working one, so only
        // the missing program can be the cause.
        FfmpegScreenCapture capture(x.display, dir.filePath("no-ffmpeg-here"));
        QSignalSpy failed(&capture, &ScreenCapture::failed);
        capture.start(dir.filePath("b.mov"));
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("ffmpeg is not installed"));
    }
    VESK_REQUIRE(!findTool("ffmpeg").isEmpty(), "ffmpeg");
    {
        FfmpegScreenCapture capture(x.display);
        QSignalSpy capturing(&capture, &ScreenCapture::capturing);
        QSignalSpy failed(&capture, &ScreenCapture::failed);
        capture.start(dir.filePath("c.mov"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return capturing.size() + failed.size() > 0; }, patienceMs));
        // kill() ends ffmpeg without the orderly stop, and that counts as a failure. The wait
        // above makes sure that start() has had an outcome first.
        capture.kill();
        ASSERT_TRUE(QTest::qWaitFor([&] { return failed.size() > 0; }, patienceMs));
        // Only the beginning of the message is compared; the whole text is printed if it differs.
        EXPECT_TRUE(failed.at(0).at(0).toString().startsWith("ffmpeg stopped unexpectedly"))
            << failed.at(0).at(0).toString().toStdString();
    }
}

} // namespace vesk::test::ffmpeg_screen_capture_test
