#pragma once

#include "vesk/core/Clock.h"
#include "vesk/settings/guide/Showcase.h"
#include "vesk/settings/guide/ShowcaseTicker.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace vesk {

class AnimationEngine;
class ShowcaseCard;

// The settings window's two teaching panes, "Gestures" and "Abilities": a header naming the pane
// and, below it, the kind's shelves of looping cards in an adaptive grid. Cards are made only for
// rows near the visible part and play only while on screen. The Gestures header carries "Take the
// Tour", which runs `startTour` on each click.
class GuidePane final : public QScrollArea {
    Q_OBJECT
public:
    enum class Kind { gestures, abilities };

    // `startTour` is the settings window's: it reaches the application delegate without owning it.
    // `sendsFiles`: whether files dropped on the island can be sent on here (the file card shows it).
    // `engine` moves the cards' hover chrome; without one the pane runs its own.
    GuidePane(Kind kind, std::function<void()> startTour, bool sendsFiles, Clock clock = systemClock(),
              AnimationEngine* engine = nullptr, QWidget* parent = nullptr);
    ~GuidePane() override;

    Kind kind() const { return m_kind; }
    static QString title(Kind kind);
    static QString subtitle(Kind kind);
    static QString symbol(Kind kind);
    static QColor tint(Kind kind);
    static const std::vector<Showcase::Shelf>& shelves(Kind kind, bool sendsFiles);

    // max(1, ⌊(content width + 20) / 300⌋) columns, each as wide as fits between 280 and 420.
    static int columnCount(double contentWidth);
    static double columnWidth(double contentWidth);
    double contentWidth() const;
    int columns() const { return columnCount(contentWidth()); }

    // "Take the Tour" (Gestures only).
    QPushButton* tourButton() const { return m_tourButton; }
    AnimationEngine* engine() const { return m_engine; }
    // The one frame timer of the pane's cards.
    const ShowcaseTicker& ticker() const { return m_ticker; }
    // The cards made so far, in catalogue order of their making.
    const std::vector<QPointer<ShowcaseCard>>& cards() const { return m_cards; }
    // How many cards the kind's shelves hold in all.
    int itemCount() const;

    // Icons of applications in the cards (for the notification views' app icons).
    void setAppIcon(std::function<QImage(const QString& appId)> appIcon);
    // Asked by every card; defaults to the app's display option.
    void setReduceMotion(std::function<bool()> reduceMotion);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Content;
    struct Slot {
        QRectF rect;
        const Showcase::Item* item = nullptr;
        ShowcaseCard* card = nullptr;
    };
    void relayout();
    void buildNearViewport();
    void updateCardVisibility();

    Kind m_kind;
    bool m_sendsFiles;
    std::function<void()> m_startTour;
    Clock m_clock;
    AnimationEngine* m_engine;
    std::function<QImage(const QString&)> m_appIcon;
    std::function<bool()> m_reduceMotion;
    ShowcaseTicker m_ticker;
    Content* m_content = nullptr;
    QWidget* m_header = nullptr;
    QPushButton* m_tourButton = nullptr;
    std::vector<QLabel*> m_shelfTitles;
    std::vector<Slot> m_slots;
    std::vector<QPointer<ShowcaseCard>> m_cards;
};

} // namespace vesk
