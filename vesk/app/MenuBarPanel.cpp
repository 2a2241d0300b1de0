/*
 * Builds a fixed-size panel of buttons from a model of callbacks, where an empty callback leaves
 * its button disabled. A click runs or queues the callback and then emits dismissRequested; the
 * panel never closes itself, so its owner has to act on that signal. Geometry comes from one
 * layout computed at construction, which painting uses too, so drawn parts and buttons line up.
 * The recording button follows the model's recording state through a subscription, and an event
 * filter on the rows shows their tooltips in a label the panel owns.
 */
#include "vesk/app/MenuBarPanel.h"

#include "vesk/app/MenuBarPanelButton.h"
#include "vesk/core/MainThread.h"
#include "vesk/island/drawing/VeskGlass.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>

namespace vesk {

namespace {

QFont captionFont(const QFont& base)
{
    // The constructor measures this font for the layout and paintEvent draws with it, so the
    // caption fits the rectangle reserved for it.
    QFont f = base;
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    return f;
}

QString shortcutText(QKeyCombination keys) { return QKeySequence(keys).toString(QKeySequence::NativeText); }

// A disabled control says why, to the pointer and to screen readers.
void explainDisabled(QWidget* control, const QString& reason)
{
    // Without a reason the tooltip stays empty, and eventFilter then shows no tip for the control.
    if (reason.isEmpty())
        return;
    control->setToolTip(reason);
    control->setAccessibleDescription(reason);
}

} // namespace

QString toString(MenuBarPanelRow row)
{
    // There is no default case, so compilers can warn when a new row is not named here; the empty
    // string after the switch covers values outside the enum.
    switch (row) {
    case MenuBarPanelRow::guide: return QStringLiteral("guide");
    case MenuBarPanelRow::tour: return QStringLiteral("tour");
    case MenuBarPanelRow::settings: return QStringLiteral("settings");
    case MenuBarPanelRow::updates: return QStringLiteral("updates");
    case MenuBarPanelRow::report: return QStringLiteral("report");
    case MenuBarPanelRow::quit: return QStringLiteral("quit");
    }
    return {};
}

MenuBarPanel::MenuBarPanel(MenuBarPanelModel model, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_layout(menuBarPanelLayout(QFontMetrics(captionFont(font())).height()))
{
    setAccessibleName(QStringLiteral("vesk"));
    setFixedSize(m_layout.size);

    // Timer presets: the timer starts on the next turn of the main loop, after the panel closed.
    for (std::size_t i = 0; i < timerPresets.size(); ++i) {
        // Captured by value below, since the click comes long after this loop has ended.
        const int minutes = timerPresets[i];
        auto* button = new MenuBarPanelButton(MenuBarPanelButton::Style::preset,
                                              QStringLiteral("%1 min").arg(minutes), this);
        button->setGeometry(m_layout.presets[i]);
        button->setEnabled(bool(m_model.startTimer));
        connect(button, &QAbstractButton::clicked, this, [this, minutes] {
            // The callback is copied out of the model so that the queued call does not touch the
            // panel, which may be gone by the time it runs. It is not checked for being empty
            // because a disabled button cannot be clicked.
            postToMain([start = m_model.startTimer, minutes] { start(minutes); });
            emit dismissRequested();
        });
        m_presets[i] = button;
    }

    m_record = new MenuBarPanelButton(MenuBarPanelButton::Style::action, QString(), this);
    m_record->setGeometry(m_layout.record);
    m_record->setEnabled(bool(m_model.toggleRecording));
    if (!m_model.toggleRecording)
        explainDisabled(m_record, m_model.recordingUnavailableReason);
    connect(m_record, &QAbstractButton::clicked, this, [this] {
        // Queued with its own copy, like the timer presets, so recording is toggled on a later
        // turn of the main loop, after dismissal has been requested.
        postToMain([toggle = m_model.toggleRecording] { toggle(); });
        emit dismissRequested();
    });
    // The button was made without text; this gives it the idle label and symbol, which stay if the
    // model offers nothing to observe.
    setRecording(false);

    m_float = new MenuBarPanelButton(MenuBarPanelButton::Style::action, QStringLiteral("Float player"), this);
    m_float->setSymbol(QStringLiteral("rectangle.portrait.and.arrow.right"));
    m_float->setGeometry(m_layout.floatPlayer);
    m_float->setEnabled(bool(m_model.showFloatingPlayer));
    connect(m_float, &QAbstractButton::clicked, this, [this] {
        // Called directly rather than queued, so the player is asked for before the panel is told
        // to close.
        m_model.showFloatingPlayer();
        emit dismissRequested();
    });

    addRow(MenuBarPanelRow::guide, QStringLiteral("hand.tap"), QStringLiteral("How to Use vesk"), m_model.openGuide);
    addRow(MenuBarPanelRow::tour, QStringLiteral("play.circle"), QStringLiteral("Take the Tour"), m_model.takeTour);
    addRow(MenuBarPanelRow::settings, QStringLiteral("gearshape"), QStringLiteral("Settings…"), m_model.openSettings,
           shortcutText(Qt::CTRL | Qt::Key_Comma));
    auto* updates = addRow(MenuBarPanelRow::updates, QStringLiteral("arrow.down.circle"),
                           QStringLiteral("Check for Updates…"), m_model.checkForUpdates);
    if (!m_model.checkForUpdates)
        explainDisabled(updates, m_model.updatesUnavailableReason);
    addRow(MenuBarPanelRow::report, QStringLiteral("exclamationmark.bubble"), QStringLiteral("Report a Problem…"),
           m_model.reportProblem);
    addRow(MenuBarPanelRow::quit, QStringLiteral("power"), QStringLiteral("Quit vesk"), m_model.quit,
           shortcutText(Qt::CTRL | Qt::Key_Q));

    // Subscribed last because the callback changes m_record, which has to exist even if the first
    // report arrives during this call.
    if (m_model.observeRecording)
        m_recordingSubscription = m_model.observeRecording([this](bool recording) { setRecording(recording); });
}

MenuBarPanel::~MenuBarPanel() = default;

MenuBarPanelButton* MenuBarPanel::addRow(MenuBarPanelRow row, const QString& symbol, const QString& title,
                                         const std::function<void()>& action, const QString& shortcut)
{
    auto* button = new MenuBarPanelButton(MenuBarPanelButton::Style::row, title, this);
    button->setSymbol(symbol);
    button->setShortcutText(shortcut);
    // The row's enum value is its index into the layout's rows, so the order of the enum and of
    // those rectangles must agree. Quit has a rectangle of its own and does not use that array.
    button->setGeometry(row == MenuBarPanelRow::quit ? m_layout.quit : m_layout.rows[std::size_t(row)]);
    button->setEnabled(bool(action));
    // Lets eventFilter handle this row's tooltip; the preset, record and float buttons are not
    // filtered and keep Qt's normal tooltips.
    button->installEventFilter(this);
    // The row's action runs first (a dialog it opens is closed by then), then the panel closes.
    connect(button, &QAbstractButton::clicked, this, [this, action] {
        action();
        emit dismissRequested();
    });
    m_rows[std::size_t(row)] = button;
    return button;
}

void MenuBarPanel::setRecording(bool recording)
{
    m_recording = recording;
    m_record->setText(recording ? QStringLiteral("Stop recording") : QStringLiteral("Record screen"));
    // Set again with each change so that screen readers announce what a click will do now, not the
    // previous state.
    m_record->setAccessibleName(m_record->text());
    m_record->setSymbol(recording ? QStringLiteral("stop.circle.fill") : QStringLiteral("record.circle"));
    // No tint puts the button back to its untinted look once recording stops.
    m_record->setTint(recording ? std::optional<QColor>(QColor(recordingTint)) : std::nullopt);
}

void MenuBarPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything above the background is this text colour at a low alpha, so the card, caption and
    // dividers follow a light or dark palette without colours of their own.
    const QColor primary = palette().color(QPalette::WindowText);
    p.fillRect(rect(), palette().color(QPalette::Window));

    // The live card: a faint fill and a hairline edge.
    QPainterPath card;
    card.addRoundedRect(QRectF(m_layout.card), 14, 14);
    p.fillPath(card, GlassDrawing::withAlpha(primary, 0.05));
    QPainterPath edge;
    // The inset is half the 0.6 pen width, so the outer side of the stroke lands on the card's
    // border instead of spilling over it. The radius shrinks by the same 0.3, from 14 to 13.7, to
    // keep the corners concentric.
    edge.addRoundedRect(QRectF(m_layout.card).adjusted(0.3, 0.3, -0.3, -0.3), 13.7, 13.7);
    p.strokePath(edge, QPen(GlassDrawing::withAlpha(primary, 0.08), 0.6));

    p.setFont(captionFont(font()));
    p.setPen(GlassDrawing::withAlpha(primary, 0.55));
    p.drawText(m_layout.caption, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Start a timer"));

    // Dividers at half the separator colour's strength.
    for (const QRect& divider : m_layout.dividers)
        p.fillRect(divider, GlassDrawing::withAlpha(primary, 0.5 * 0.2));
}

bool MenuBarPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::ToolTip:
        // Disabled rows get it too: their tooltip says why.
        if (button && !button->toolTip().isEmpty()) {
            showTip(button);
            // Marks the event as handled, so Qt does not show its own tooltip as well.
            return true;
        }
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        // The event still goes on to the button after this, so a press hides the tip and clicks as
        // usual.
        hideTip();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MenuBarPanel::showTip(QWidget* button)
{
    if (!m_tip) {
        // Made on first use and then reused. The ToolTip flag makes it a window of its own that
        // can lie outside the panel, while the parent still deletes it.
        m_tip = new QLabel(this, Qt::ToolTip);
        m_tip->setObjectName(QStringLiteral("menuBarPanelTip"));
        m_tip->setPalette(QToolTip::palette());
        m_tip->setFont(QToolTip::font());
        m_tip->setAutoFillBackground(true);
        // Keeps a reason containing markup characters from being read as rich text.
        m_tip->setTextFormat(Qt::PlainText);
        m_tip->setMargin(5);
    }
    m_tip->setText(button->toolTip());
    // Has to follow setText and precede the placement below, which needs the size for the new
    // text.
    m_tip->adjustSize();
    // Panel, row and screen area are all in global coordinates, as the tip is a top-level window
    // and is moved in those.
    const QRect panel(mapToGlobal(QPoint(0, 0)), size());
    const QRect row(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QScreen* screen = QGuiApplication::screenAt(panel.center());
    // When no screen contains the panel's centre, the area is the panel widened on both sides by
    // the tip's width plus 8. With a 280 px panel and a 200 px tip that adds 208 px per side, 696
    // px in all, leaving room on either side.
    const QRect area = screen ? screen->availableGeometry() : panel.adjusted(-m_tip->width() - 8, 0, m_tip->width() + 8, 0);
    m_tip->move(menuBarPanelTipPosition(panel, row, m_tip->size(), area));
    m_tip->show();
}

void MenuBarPanel::hideTip()
{
    // The label does not exist until a tip has been shown once.
    if (m_tip)
        m_tip->hide();
}

void MenuBarPanel::hideEvent(QHideEvent* event)
{
    // As a separate window, the tip is not hidden along with the panel's child widgets and would
    // stay on screen.
    hideTip();
    QWidget::hideEvent(event);
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape only asks for dismissal, just as a click does; other keys keep QWidget's
        // handling.
        emit dismissRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vesk
