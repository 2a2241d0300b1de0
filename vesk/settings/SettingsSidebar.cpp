/*
 * Builds the settings window's left column and keeps it in step with the router. A press on a row
 * only writes its pane to the router; the subscription hands the router's value to select(), which
 * marks the rows, so a pane change from elsewhere takes the same path. The collapse button
 * likewise changes nothing here: it emits collapseToggled, and the owner answers with
 * setCollapsed(). That call restyles the contents through rebuild() and then moves the width, on
 * the same engine that the rows' fades use.
 */
#include "vesk/settings/SettingsSidebar.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/settings/SettingsRouter.h"
#include "vesk/settings/SettingsStyle.h"
#include "vesk/settings/SidebarRow.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The collapse button: the "sidebar.leading" glyph, its help text saying what a press does.
class SidebarToggle final : public QAbstractButton {
public:
    explicit SidebarToggle(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("sidebarToggle"));
        setFixedSize(28, 24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // When the symbol can't be painted, a rounded frame with a vertical line near its left
        // side stands in, so the button is not left blank.
        if (!Symbols::paint(p, QStringLiteral("sidebar.leading"), QRectF(6, 4, 16, 16), SettingsStyle::primary(*this, 0.7))) {
            p.setPen(QPen(SettingsStyle::primary(*this, 0.7), 1.4));
            p.drawRoundedRect(QRectF(6.5, 5.5, 15, 13), 3, 3);
            p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 18.5));
        }
    }
};

} // namespace

// The order here is the order on screen, since the constructor walks this list to make the rows. A
// pane left out gets no row, and row() then returns null for it. The list is built once, on the
// first call.
const std::vector<SettingsSidebar::Section>& SettingsSidebar::sections()
{
    static const std::vector<Section> list{
        {QStringLiteral("SETUP"), {SettingsPane::general, SettingsPane::permissions}},
        {QStringLiteral("LEARN"), {SettingsPane::guide, SettingsPane::abilities}},
        {QStringLiteral("MORE"), {SettingsPane::capabilities, SettingsPane::labs}},
    };
    return list;
}

// Without an engine from the caller the sidebar makes one as its own child, so Qt deletes it with
// the sidebar. m_width is started with m_engine, which therefore has to stay declared before it in
// the class: members are initialised in declaration order.
SettingsSidebar::SettingsSidebar(SettingsRouter& router, bool collapsed, QWidget* parent, AnimationEngine* engine)
    : QWidget(parent)
    , m_router(router)
    , m_engine(engine ? engine : new AnimationEngine({}, this))
    , m_width(m_engine, collapsed ? collapsedWidth : expandedWidth)
    , m_collapsed(collapsed)
{
    // The animated width is fractional, so it is rounded to whole pixels (67.6 gives 68). The
    // floor of 0 keeps a negative value from reaching setFixedWidth(), which takes no negative
    // sizes.
    m_width.onChange = [this](double width) { setFixedWidth(std::max(0, int(std::lround(width)))); };
    // m_width got its starting value before onChange was set, so the first width is applied by
    // hand.
    setFixedWidth(int(m_width.value()));
    setObjectName(QStringLiteral("sidebar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(0);
    auto* toggle = new SidebarToggle(this);
    m_toggle = toggle;
    connect(toggle, &QAbstractButton::clicked, this, &SettingsSidebar::collapseToggled);
    outer->addWidget(toggle, 0, Qt::AlignRight);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_stack = new QVBoxLayout(content);
    m_stack->setSpacing(4);
    for (const Section& section : sections()) {
        // Each section head holds both a title and a short divider; rebuild() shows one and hides
        // the other, so collapsing creates and deletes no widgets.
        auto* head = new QWidget(content);
        auto* headLayout = new QVBoxLayout(head);
        headLayout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(section.title, head);
        // rebuild() looks up the title and the divider by object name and uses the result
        // directly, so both names must match the ones there.
        label->setObjectName(QStringLiteral("sectionTitle"));
        QFont f = SettingsStyle::font(10.5, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, SettingsStyle::primary(*this, 0.35));
        label->setPalette(pal);
        label->setContentsMargins(10, 12, 10, 4);
        auto* divider = new QFrame(head);
        divider->setObjectName(QStringLiteral("divider"));
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedWidth(28);
        headLayout->addWidget(label);
        headLayout->addWidget(divider, 0, Qt::AlignHCenter);
        m_heads << head;
        m_stack->addWidget(head);
        for (SettingsPane pane : section.panes) {
            auto* row = new SidebarRow(pane, m_engine, content);
            // The row is not marked here: the highlight comes back through the router's
            // subscription. The pane is captured by value because the loop variable changes with
            // each turn.
            connect(row, &QAbstractButton::clicked, this, [this, pane] { m_router.pane.set(pane); });
            m_rows << row;
            m_stack->addWidget(row);
        }
    }
    // The stretch takes up spare height, so the rows stay together at the top.
    m_stack->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // A router with no pane set counts as general, the same fallback SettingsView uses, so the
    // marked row and the pane shown agree.
    m_routed = m_router.pane.subscribe([this](const std::optional<SettingsPane>& pane) {
        select(pane.value_or(SettingsPane::general));
    });
    // Runs last because it walks the heads and rows made above.
    rebuild();
}

void SettingsSidebar::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    // The contents switch to their new form at once and only the width glides, so a collapsing
    // sidebar shows icons alone while it is still wide.
    rebuild();
    const double width = collapsed ? collapsedWidth : expandedWidth;
    // A hidden sidebar jumps straight to 68 or 240, as nobody would see the motion.
    if (isVisible())
        m_width.animateTo(width, VeskMotion::choose(VeskMotion::standard));
    else
        m_width.setImmediately(width);
}

SidebarRow* SettingsSidebar::row(SettingsPane pane) const
{
    for (SidebarRow* r : m_rows)
        if (r->pane() == pane)
            return r;
    return nullptr;
}

void SettingsSidebar::select(SettingsPane pane)
{
    // Every row is told, not just the new one, so the earlier selection is cleared in the same
    // pass.
    for (SidebarRow* r : m_rows)
        r->setSelected(r->pane() == pane);
}

// Derives everything from m_collapsed, so running it again with the same state changes nothing.
// Collapsed, the side margins leave 68 - 2 × 6 = 56 pixels for a row before any vertical scroll
// bar; expanded, 240 - 2 × 10 = 220.
void SettingsSidebar::rebuild()
{
    m_stack->setContentsMargins(m_collapsed ? 6 : 10, 12, m_collapsed ? 6 : 10, 12);
    m_toggle->setToolTip(m_collapsed ? QStringLiteral("Show the sidebar") : QStringLiteral("Hide the sidebar"));
    for (QWidget* head : m_heads) {
        head->findChild<QLabel*>(QStringLiteral("sectionTitle"))->setVisible(!m_collapsed);
        head->findChild<QFrame*>(QStringLiteral("divider"))->setVisible(m_collapsed);
        head->layout()->setContentsMargins(0, m_collapsed ? 8 : 0, 0, m_collapsed ? 8 : 0);
    }
    for (SidebarRow* r : m_rows)
        r->setCollapsed(m_collapsed);
}

} // namespace vesk
