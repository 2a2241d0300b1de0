/*
 * Builds the guide's catalogue, in which each item pairs a title, a detail line and a tint with a
 * scene to play. Two factories turn literals into items: one wraps a drawing function from
 * ShowcaseScenes, the other wraps a pill that pillScene draws. The gesture shelves come in two
 * variants, picked by whether files can be sent on, while the ability shelves have one. The
 * catalogues are built on the first request and then handed out by reference, so callers share the
 * same vectors for the rest of the run.
 */
#include "vesk/settings/guide/Showcase.h"
#include "vesk/settings/guide/ShowcaseScenes.h"

namespace vesk::Showcase {

namespace {

using namespace Palette;
namespace S = ShowcaseScenes;

// Makes an item from a scene that is a plain function of time. The draw parameter is a bare
// function pointer, so such a scene carries no state; one that needs data of its own goes through
// pillItem, which passes a capturing lambda instead.
Item item(const char* title, const char* detail, const QColor& tint, double duration, double zoom,
          ShowcaseLayer (*draw)(double))
{
    // The texts contain curly apostrophes and dashes, so they must be decoded as UTF-8. Read as
    // Latin-1, the apostrophe in “who’s” would come out as three wrong characters.
    return {QString::fromUtf8(title), QString::fromUtf8(detail), tint, ShowcaseScene{duration, zoom, draw}};
}

// Fills a pill whose lead is a named symbol. The title serves as the id too, so two pills given
// the same title would also share their id.
PillContent symbolPill(const char* title, const char* symbol, Tint tint, const char* subtitle)
{
    PillContent c;
    c.id = QString::fromUtf8(title);
    c.title = c.id;
    c.lead = PillContent::Lead::symbol(QString::fromUtf8(symbol), tint);
    c.subtitle = QString::fromUtf8(subtitle);
    return c;
}

PillContent appPill(const char* title, const char* appId, const char* subtitle)
{
    // Borrows symbolPill for the id, title and subtitle. The empty symbol and neutral tint are
    // placeholders: the next line replaces the whole lead with the app's icon, so neither reaches
    // the result.
    PillContent c = symbolPill(title, "", Tint::neutral, subtitle);
    c.lead = PillContent::Lead::appIcon(QString::fromUtf8(appId));
    return c;
}

// Every pill item loops in 3.4 s at zoom 1.2.
Item pillItem(const char* title, const char* detail, const QColor& tint, PillContent pill)
{
    // The pill arrives by value and is moved into the lambda, so the scene owns its content and
    // can draw it long after the caller's copy is gone. Only t varies between frames; the pill
    // stays the same for the whole loop.
    return {QString::fromUtf8(title), QString::fromUtf8(detail), tint,
            ShowcaseScene{3.4, 1.2, [pill = std::move(pill)](double t) { return pillScene(pill, t); }}};
}

// Where files cannot be sent on, the file card shows the one tile that keeps them.
std::vector<Shelf> gestureCatalogue(bool sendsFiles)
{
    // Shelves and items keep the order written here. The flag affects a single entry, the file
    // card in the last shelf, whose detail text and scene must change together: the text that
    // mentions AirDrop belongs with the scene that has that tile.
    return {
        {QStringLiteral("Open and close"),
         {item("Click to open", "Click the island to open what it shows: music, timer, messages.", blue, 3.6, 1.0,
               S::clickToOpen),
          item("Quiet mode", "Closed, swipe up: nothing pops out. Swipe down to bring vesk back.", indigo, 4.6, 1.15,
               S::quietMode),
          item("Swipe down to open", "Two fingers down on the island open what it shows.", indigo, 3.4, 1.0,
               S::swipeDownToOpen),
          item("Swipe up to close", "Two fingers up close it again.", lightBlue, 3.4, 1.0, S::swipeUpToClose),
          item("Esc or click away", "Press Esc or click anywhere else, and it tucks back in.", grey, 3.6, 1.0,
               S::escOrClickAway),
          item("Click a part", "With two things in the island, click the one you want — it opens.", teal, 3.8, 1.0,
               S::clickAPart)}},
        {QStringLiteral("Music and timer"),
         {item("Swipe to skip", "Two fingers sideways: next or previous song.", purple, 3.4, 1.35, S::swipeToSkip),
          item("Drag the music out", "Pull the song out for a little player you can move anywhere.", orange, 4.0, 1.0,
               S::dragTheMusicOut),
          item("Click the art", "Opens the app that’s playing; click the song for its album.", red, 3.4, 1.0,
               S::clickTheArt),
          item("Swipe the timer", "Two fingers sideways on a running timer add or take a minute.", amber, 3.4, 1.35,
               S::swipeTheTimer)}},
        {QStringLiteral("Pills"),
         {item("Swipe up on a pill", "Sends it back into the island right away.", blue, 3.0, 1.15, S::swipeUpOnAPill),
          item("Swipe down on a pill", "Opens it — the message, the call, the screenshot.", green, 3.8, 1.0,
               S::swipeDownOnAPill)}},
        {QStringLiteral("Lists and files"),
         {item("Swipe to clear", "In the bell or clipboard tab, swipe a card left to clear it.", red, 3.6, 1.0,
               S::swipeToClear),
          sendsFiles ? item("Drop files on it", "Drop files on the island to keep them, or onto AirDrop to send.", teal,
                            3.8, 1.0, S::dropFilesOnIt)
                     : item("Drop files on it", "Drop files on the island to keep them.", teal, 3.8, 1.0,
                            S::dropFilesToKeep)}},
    };
}

} // namespace

// Returns the variant for the flag without rebuilding anything. The flag may differ from call to
// call, and a reference returned earlier stays valid because both vectors live until the program
// exits.
const std::vector<Shelf>& gestureShelves(bool sendsFiles)
{
    // Both variants are built on the first call, whichever one is asked for. Initialisation of
    // function-local statics runs once even when several threads arrive together.
    static const std::vector<Shelf> sending = gestureCatalogue(true);
    static const std::vector<Shelf> keeping = gestureCatalogue(false);
    return sendsFiles ? sending : keeping;
}

// Works like gestureShelves but with a single list, since nothing here depends on what the system
// can send. A card based on a pill needs no entry in ShowcaseScenes; the others name a function
// declared there.
const std::vector<Shelf>& abilityShelves()
{
    static const std::vector<Shelf> shelves{
        {QStringLiteral("Music and media"),
         {item("Now playing", "Any app or browser: the art and a live spectrum in the island.", orange, 3.8, 1.2,
               S::nowPlaying),
          pillItem("Web video", "YouTube and more in your browser, with play and skip.", red,
                   symbolPill("YouTube", "play.rectangle.fill", Tint::red, "in Firefox")),
          item("Floating player", "A small player you can keep anywhere on screen.", purple, 3.4, 1.0,
               S::floatingPlayer)}},
        {QStringLiteral("Calls and messages"),
         {item("Calls", "See who’s calling; answer or decline in the island.", green, 3.6, 1.0, S::calls),
          item("Messages and replies", "Read it, and reply with a tap — vesk suggests what to say.", green, 4.2, 1.0,
               S::messagesAndReplies),
          pillItem("Photos in messages", "The photo someone sent, right in the pill.", blue,
                   appPill("Ana", "com.apple.MobileSMS", "📷 Photo")),
          pillItem("Missed calls", "A missed call waits with a red dot, ready to call back.", red,
                   symbolPill("Missed call", "phone.arrow.down.left.fill", Tint::red, "Mum"))}},
        {QStringLiteral("Notifications"),
         {pillItem("From your apps", "Notifications arrive as a pill — the app’s own icon and the message.", blue,
                   appPill("New mail", "com.apple.mail", "Your order has shipped")),
          pillItem("From your phone", "With KDE Connect or GSConnect, your phone’s notifications come here too.", blue,
                   symbolPill("Payment received", "iphone", Tint::blue, "₹500 from Ravi")),
          item("The bell tab", "Missed something? It waits with a red dot until you’ve seen it.", red, 3.2, 1.35,
               S::theBellTab)}},
        {QStringLiteral("Tools"),
         {item("Timer", "Start one from the vesk menu; a ring fills up in the island.", amber, 4.2, 1.35, S::timer),
          pillItem("Screenshots", "A fresh screenshot waits in the island — drag it into any app.", blue,
                   symbolPill("Screenshot", "camera.viewfinder", Tint::blue, "Drag it anywhere")),
          item("Clipboard", "Copy anything and the island says so; today’s copies wait in a tab.", purple, 3.2, 1.2,
               S::clipboard),
          item("Screen recording", "Record from the vesk menu; the island shows the time.", red, 3.0, 1.35,
               S::screenRecording),
          pillItem("Downloads", "A download’s progress, and a tap to open it when done.", blue,
                   symbolPill("Downloading", "arrow.down.circle.fill", Tint::blue, "report.pdf · 68%"))}},
        {QStringLiteral("Your computer"),
         {item("Volume", "Volume shows in the island instead of the desktop’s overlay.", grey, 3.6, 1.2, S::volume),
          [] {
              // The battery lead has to be put in after symbolPill returns, and statements cannot
              // stand inside an initializer list, so a lambda called on the spot builds the item.
              // The subtitle “72%” and the level 0.72 below state the same charge and must be
              // changed together.
              PillContent battery = symbolPill("Charging", "", Tint::neutral, "72%");
              battery.lead = PillContent::Lead::battery(0.72, true, Tint::green);
              return pillItem("Battery", "Plugged in or running low — the level, in the island.", green,
                              std::move(battery));
          }(),
          // No "Updates" card: vesk comes with the system's packages here and never updates itself.
          item("Two screens", "Show vesk on the built-in display or on your main one.", indigo, 3.6, 1.0, S::twoScreens)}},
    };
    return shelves;
}

} // namespace vesk::Showcase
