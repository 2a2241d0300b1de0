/*
 * Lays out a scrolling grid of demonstration cards by hand and creates the cards late. The
 * constructor flattens the chosen shelves into m_slots, one slot per item in shelf order;
 * relayout() walks the same shelves again to give the slots their rectangles and sizes the content
 * to match. Resizing and showing run that full pass, while scrolling runs just its last two steps:
 * buildNearViewport() turns nearby slots into cards, then updateCardVisibility() lets cards start
 * or stop playing. Callbacks set later are stored as well as pushed to existing cards, so cards
 * made afterwards get them too.
 */
#include "vesk/settings/guide/GuidePane.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/settings/SettingsHero.h"
#include "vesk/settings/guide/ShowcaseCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double sideInset = 36;
constexpr double verticalInset = 30;
constexpr double sectionSpacing = 34;
constexpr double shelfSpacing = 14;
// Separates rows as well as columns; together with minColumn it makes the 300 that columnCount()
// divides by.
constexpr double gap = 20;
constexpr double minColumn = 280;
constexpr double maxColumn = 420;

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// The header on its faint rounded plate.
class Header final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Derived from the text colour, so the plate follows the palette in light and dark themes
        // alike.
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.04f);
        p.fillPath(continuousRoundedRect(QRectF(rect()), 14), c);
    }
};

} // namespace

// The scrolled content: places the header, the shelf titles and the cards by hand, so cards can
// be made only when their row comes near the viewport.
class GuidePane::Content final : public QWidget {
public:
    using QWidget::QWidget;
};

GuidePane::GuidePane(Kind kind, std::function<void()> startTour, bool sendsFiles, Clock clock, AnimationEngine* engine,
                     QWidget* parent)
    : QScrollArea(parent)
    , m_kind(kind)
    , m_sendsFiles(sendsFiles)
    , m_startTour(std::move(startTour))
    , m_clock(std::move(clock))
    , m_engine(engine ? engine : new AnimationEngine({}, this))
{
    setWindowTitle(title(kind));
    setFrameShape(QFrame::NoFrame);
    // relayout() sizes the content itself; a resizable widget would be fitted to the viewport
    // instead.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content = new Content;
    setWidget(m_content);

    m_header = new Header(m_content);
    auto* plate = new QHBoxLayout(m_header);
    plate->setContentsMargins(18, 8, 18, 8);
    if (kind == Kind::gestures) {
        m_tourButton = new QPushButton(QStringLiteral("Take the Tour"));
        m_tourButton->setDefault(true);
        m_tourButton->setMinimumHeight(30);
        // The startTour parameter has been moved from by now, so the member is the one to test.
        m_tourButton->setEnabled(bool(m_startTour)); // no tour to start: shown, but not offered
        connect(m_tourButton, &QPushButton::clicked, this, [this] {
            if (m_startTour)
                m_startTour();
        });
    }
    // For abilities m_tourButton is still null here, so the hero gets no button.
    plate->addWidget(new SettingsHero(title(kind), subtitle(kind), symbol(kind), tint(kind), m_tourButton, m_header));

    // The slots keep pointers into the catalogue, which lives as long as the process. The loops
    // must bind by reference, because pointers into a copied shelf would dangle.
    for (const auto& shelf : shelves(kind, sendsFiles)) {
        auto* label = new QLabel(shelf.title, m_content);
        label->setFont(pixelFont(13, QFont::DemiBold));
        label->setForegroundRole(QPalette::PlaceholderText);
        m_shelfTitles.push_back(label);
        for (const auto& item : shelf.items)
            m_slots.push_back({{}, &item, nullptr});
    }

    // Scrolling moves m_content, not the cards within it, so the cards get no move event of their
    // own and have to be told.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        buildNearViewport();
        updateCardVisibility();
    });
    relayout();
}

GuidePane::~GuidePane() = default;

QString GuidePane::title(Kind kind)
{
    return kind == Kind::gestures ? QStringLiteral("Gestures") : QStringLiteral("Abilities");
}

QString GuidePane::subtitle(Kind kind)
{
    return kind == Kind::gestures ? QStringLiteral("Every way to use the island, playing on its own.")
                                  : QStringLiteral("Everything vesk does for you.");
}

QString GuidePane::symbol(Kind kind)
{
    return kind == Kind::gestures ? QStringLiteral("hand.tap.fill") : QStringLiteral("sparkles");
}

QColor GuidePane::tint(Kind kind)
{
    return kind == Kind::gestures ? QColor(10, 155, 255) : QColor(209, 88, 255);
}

const std::vector<Showcase::Shelf>& GuidePane::shelves(Kind kind, bool sendsFiles)
{
    return kind == Kind::gestures ? Showcase::gestureShelves(sendsFiles) : Showcase::abilityShelves();
}

int GuidePane::columnCount(double contentWidth)
{
    // n columns take n * 280 + (n - 1) * 20, so adding one gap makes the division exact: 880 gives
    // 900 / 300 = 3 columns, 879 gives 2.
    const double n = std::floor((finiteOrZero(contentWidth) + gap) / (minColumn + gap));
    // Clamped while still a double, so a huge width cannot overflow the conversion to int.
    return std::max(1, int(std::clamp(n, 1.0, 64.0)));
}

double GuidePane::columnWidth(double contentWidth)
{
    const int n = columnCount(contentWidth);
    const double w = (finiteOrZero(contentWidth) - gap * (n - 1)) / n;
    // Two columns in 600 get (600 - 20) / 2 = 290 each. A lone column may go below 280 when the
    // pane is narrow, so 200 gives 200, while 579 still has one column and is held to 420.
    return std::clamp(w, n == 1 ? std::min(minColumn, std::max(1.0, contentWidth)) : minColumn, maxColumn);
}

double GuidePane::contentWidth() const
{
    return std::max(0.0, viewport()->width() - 2 * sideInset);
}

int GuidePane::itemCount() const
{
    return int(m_slots.size());
}

void GuidePane::setAppIcon(std::function<QImage(const QString& appId)> appIcon)
{
    m_appIcon = std::move(appIcon);
    // The list holds QPointers, so a card that has been deleted reads as null and is skipped.
    for (auto& card : m_cards)
        if (card)
            card->setAppIcon(m_appIcon);
}

void GuidePane::setReduceMotion(std::function<bool()> reduceMotion)
{
    m_reduceMotion = std::move(reduceMotion);
    for (auto& card : m_cards)
        if (card)
            card->setReduceMotion(m_reduceMotion);
}

void GuidePane::relayout()
{
    const double width = contentWidth();
    const int n = columnCount(width);
    const double colW = columnWidth(width);
    const double cardH = ShowcaseCard::cardHeight(colW);
    double y = verticalInset;
    const int headerH = std::max(56, m_header->sizeHint().height());
    m_header->setGeometry(int(sideInset), int(y), int(width), headerH);
    y += headerH + sectionSpacing;
    std::size_t s = 0;
    // This has to be the list the constructor walked, in the same order: i indexes m_shelfTitles,
    // and s runs on across the shelves to index m_slots.
    const auto& list = shelves(m_kind, m_sendsFiles);
    for (std::size_t i = 0; i < list.size(); ++i) {
        QLabel* label = m_shelfTitles[i];
        const int labelH = label->sizeHint().height();
        label->setGeometry(int(sideInset + 2), int(y), int(width - 2), labelH);
        y += labelH + shelfSpacing;
        const int count = int(list[i].items.size());
        for (int j = 0; j < count; ++j, ++s) {
            // Filled row by row: with 3 columns, item 4 lands in row 1, column 1.
            const int r = j / n, c = j % n;
            m_slots[s].rect = QRectF(sideInset + c * (colW + gap), y + r * (cardH + gap), colW, cardH);
        }
        // Rounds up, so 5 items in 3 columns take (5 + 2) / 3 = 2 rows with one gap between them.
        const int rows = (count + n - 1) / n;
        y += rows * cardH + (rows - 1) * gap;
        if (i + 1 < list.size())
            y += sectionSpacing;
    }
    y += verticalInset;
    m_content->resize(viewport()->width(), int(std::ceil(y)));
    // A slot's rectangle is the visible card. The widget is larger by the margin on each side,
    // which cardRect() takes off again, leaving room for the shadow.
    for (auto& slot : m_slots)
        if (slot.card)
            slot.card->setGeometry(slot.rect.toAlignedRect().adjusted(-ShowcaseCard::margin, -ShowcaseCard::margin,
                                                                      ShowcaseCard::margin, ShowcaseCard::margin));
    // Runs after the rectangles and the content size are set, as it tests the slots against both,
    // and before the visibility pass, so new cards are included in it.
    buildNearViewport();
    updateCardVisibility();
}

void GuidePane::buildNearViewport()
{
    // Rows within one viewport height above or below the visible part.
    const double top = verticalScrollBar()->value();
    const double h = viewport()->height();
    // Three viewport heights in all: scrolled to 1000 with a height of 800, the band runs from 200
    // to 2600.
    const QRectF near(0, top - h, m_content->width(), 3 * h);
    for (auto& slot : m_slots) {
        // A slot that has its card is passed over, so scrolling back and forth makes no
        // duplicates; cards are kept once made.
        if (slot.card || !slot.rect.intersects(near))
            continue;
        auto* card = new ShowcaseCard(*slot.item, m_clock, m_engine, m_content);
        card->setTicker(&m_ticker);
        if (m_appIcon)
            card->setAppIcon(m_appIcon);
        if (m_reduceMotion)
            card->setReduceMotion(m_reduceMotion);
        card->setGeometry(slot.rect.toAlignedRect().adjusted(-ShowcaseCard::margin, -ShowcaseCard::margin,
                                                             ShowcaseCard::margin, ShowcaseCard::margin));
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        card->show();
        slot.card = card;
        m_cards.emplace_back(card);
    }
}

void GuidePane::updateCardVisibility()
{
    // Each card compares its visible region with its last state and joins or leaves the ticker
    // accordingly.
    for (auto& card : m_cards)
        if (card)
            card->updateVisibility();
}

void GuidePane::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void GuidePane::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // While the pane is hidden no card counts as on screen, so the pass is repeated once it shows.
    relayout();
}

} // namespace vesk
