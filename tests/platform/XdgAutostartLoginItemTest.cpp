#include "PlatformTestSupport.h"

#include "vesk/platform/linux/DesktopExec.h"
#include "vesk/platform/linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>

namespace vesk {
namespace {

using namespace vesk::test;

struct ExecCase {
    QStringList arguments;
    QString exec;
};

TEST(DesktopExec, QuotesReservedCharactersDoublesPercentThenEscapesBackslashes)
{
    const QList<ExecCase> cases = {
        {{"/usr/bin/vesk"}, "/usr/bin/vesk"},
        {{"/opt/my apps/vesk", "--wait-for-lock"}, "\"/opt/my apps/vesk\" --wait-for-lock"},
        {{"/a \"b\" $c 100% \\d/vesk"}, "\"/a \\\\\"b\\\\\" \\\\$c 100%% \\\\\\\\d/vesk\""},
        {{"/x/vesk", "50%"}, "/x/vesk 50%%"},
        {{"/x/vesk", ""}, "/x/vesk \"\""},
        {{"/x/it's", "a`b"}, "\"/x/it's\" \"a\\\\`b\""},
        {{"/x/vesk", "semi;colon", "tilde~"}, "/x/vesk \"semi;colon\" \"tilde~\""},
    };
    for (const ExecCase& c : cases) {
        const auto exec = DesktopExec::encode(c.arguments);
        ASSERT_TRUE(exec) << c.arguments.join('|').toStdString();
        EXPECT_EQ(*exec, c.exec) << c.arguments.join('|').toStdString();
        EXPECT_EQ(DesktopExec::decode(*exec), c.arguments) << exec->toStdString();
    }
}

TEST(DesktopExec, RefusesControlCharactersAndReadsFieldCodesAsNothing)
{
    EXPECT_FALSE(DesktopExec::encode({"/x/ve\nsk"}));
    EXPECT_FALSE(DesktopExec::encode({"/x/vesk", QStringLiteral("a\x01")}));
    EXPECT_EQ(DesktopExec::decode("/usr/bin/vesk %U"), QStringList{"/usr/bin/vesk"});
    EXPECT_FALSE(DesktopExec::decode("\"/usr/bin/vesk"));
}

class LoginItemTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.filePath("config/autostart"); }
    void writeEntry(const QByteArray& text)
    {
        QDir().mkpath(folder());
        QFile f(folder() + "/vesk.desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(LoginItemTest, OnWritesAnEntryThatValidatesOffRemovesIt)
{
    XdgAutostartLoginItem item(folder(), "/opt/vesk dir/vesk");
    EXPECT_FALSE(item.isEnabled());
    ASSERT_EQ(item.enable(), std::nullopt);
    EXPECT_TRUE(item.isEnabled());

    const QString validate = requiredProgram("desktop-file-validate");
    if (!validate.isEmpty()) {
        QProcess p;
        p.start(validate, {item.filePath()});
        ASSERT_TRUE(p.waitForFinished(generousWaitMs));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    }

    ASSERT_EQ(item.disable(), std::nullopt);
    EXPECT_FALSE(QFile::exists(item.filePath()));
    EXPECT_FALSE(item.isEnabled());
    VESK_REQUIRE_TOOL(validate, "desktop-file-validate");
}

TEST_F(LoginItemTest, AnEntrySwitchedOffOrStartingAnotherProgramIsNotOurs)
{
    XdgAutostartLoginItem item(folder(), "/usr/bin/vesk");
    const QList<QPair<QByteArray, bool>> cases = {
        {"[Desktop Entry]\nType=Application\nName=vesk\nExec=/usr/bin/vesk\n", true},
        {"[Desktop Entry]\nType=Application\nName=vesk\nExec=/usr/bin/vesk\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/usr/bin/vesk\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=/usr/local/bin/other\n", false},
        {"[Other]\nExec=/usr/bin/vesk\n", false},
    };
    for (const auto& [text, enabled] : cases) {
        writeEntry(text);
        EXPECT_EQ(item.isEnabled(), enabled) << text.toStdString();
    }
    // Switching off leaves another program's entry alone.
    EXPECT_EQ(item.disable(), std::nullopt);
    EXPECT_TRUE(QFile::exists(item.filePath()));
    writeEntry(QByteArray(XdgAutostartLoginItem::maxEntrySize + 1, '#'));
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(LoginItemTest, AReadOnlyFolderOrAControlCharacterFailsWithAReason)
{
    QDir().mkpath(folder());
    ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    XdgAutostartLoginItem item(folder(), "/usr/bin/vesk");
    if (::geteuid() != 0) { // root writes anywhere
        const auto error = item.enable();
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->isEmpty());
        EXPECT_FALSE(item.isEnabled());
    }
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    XdgAutostartLoginItem control(folder(), "/opt/a\tb/vesk");
    EXPECT_TRUE(control.enable());
    EXPECT_FALSE(QFile::exists(control.filePath()));
}

TEST_F(LoginItemTest, GioLaunchStartsTheProgramWithTheExactArguments)
{
    const QString gio = requiredProgram("gio");
    VESK_REQUIRE_TOOL(gio, "gio (libglib2.0-bin)");
    // GLib looks the program up before it expands "%%", so a program path holding "%" never loads
    // there; the percent sign goes through the arguments instead.
    const QString odd = dir.filePath(R"(a "b" $c \d)");
    ASSERT_TRUE(QDir().mkpath(odd));
    const QString program = odd + "/args_recorder";
    ASSERT_TRUE(QFile::copy(fixtureProgram("args_recorder"), program));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList arguments = {"--wait-for-lock", "two words", "100%", "50% done", "\"q\"", "$HOME", "back\\slash", ""};
    XdgAutostartLoginItem item(folder(), program, arguments);
    ASSERT_EQ(item.enable(), std::nullopt);
    ASSERT_TRUE(item.isEnabled());

    const QString record = dir.filePath("args");
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_ARGS_FILE", record);
    p.setProcessEnvironment(env);
    p.start(gio, {"launch", item.filePath()});
    ASSERT_TRUE(p.waitForFinished(generousWaitMs));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << item.entryText()->toStdString();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(record); }));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> seen = f.readAll().split('\0');
    seen.removeLast(); // after the last terminator
    QStringList got;
    for (const QByteArray& a : seen)
        got << QString::fromUtf8(a);
    EXPECT_EQ(got, arguments);
}

} // namespace
} // namespace vesk
