/*
 * Lays out the sidebar beside one pane and swaps that pane whenever the router's value changes.
 * The router decides what is shown: showPane() drops the old view and asks the registered factory
 * for a new one, falling back to a bare header. The collapsed state is read from the stored
 * preference at construction and written back on each toggle.
 */
#include "vesk/settings/SettingsView.h"

#include "vesk/core/Defaults.h"
#include "vesk/settings/PaneForm.h"
#include "vesk/settings/SettingsHero.h"
#include "vesk/settings/SettingsRouter.h"
#include "vesk/settings/SettingsSidebar.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>

namespace vesk {

SettingsView::SettingsView(SettingsRouter& router, QWidget* parent, AnimationEngine* engine)
    : QWidget(parent), m_router(router)
{
    setWindowTitle(QStringLiteral("vesk Settings"));
    setObjectName(QStringLiteral("settingsWindow"));
    setMinimumSize(minimumContent);
    resize(minimumContent);
    m_columns = new QHBoxLayout(this);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(0);
    m_sidebar = new SettingsSidebar(router, Defaults::standard().read(Pref::settingsSidebarCollapsed), this, engine);
    connect(m_sidebar, &SettingsSidebar::collapseToggled, this, &SettingsView::toggleCollapsed);
    m_columns->addWidget(m_sidebar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    m_columns->addWidget(line);
    m_routed = router.pane.subscribe([this](const std::optional<SettingsPane>& pane) {
        showPane(pane.value_or(SettingsPane::general));
    });
}

SettingsView::~SettingsView() = default;

bool SettingsView::collapsed() const { return m_sidebar->collapsed(); }

void SettingsView::setPaneFactory(SettingsPane pane, PaneFactory factory)
{
    m_factories[pane] = std::move(factory);
    // Forgetting the shown pane gets past the early return in showPane(), which would otherwise
    // keep the old factory's view.
    if (m_shownPane == pane) {
        m_shownPane.reset();
        showPane(pane);
    }
}

// The form is returned without a parent; showPane() gives it one, while another caller has to own
// it.
QWidget* SettingsView::heroOnlyPane(SettingsPane pane)
{
    auto* form = new PaneForm(title(pane));
    form->addHero(new SettingsHero(title(pane), subtitle(pane), filledSymbol(pane), tint(pane)));
    return form;
}

void SettingsView::showPane(SettingsPane pane)
{
    // The view is checked as well as the pane: m_paneView turns null when its widget is deleted
    // elsewhere, and the pane is then built again.
    if (m_shownPane == pane && m_paneView)
        return;
    m_shownPane = pane;
    // The old view goes before the factory runs, so two panes never share the layout.
    if (m_paneView)
        delete m_paneView.data();
    const auto factory = m_factories.find(pane);
    // A missing factory, an empty one and one that returns null all lead to the header-only pane.
    QWidget* view = factory != m_factories.end() && factory->second ? factory->second() : nullptr;
    m_paneView = view ? view : heroOnlyPane(pane);
    m_paneView->setParent(this);
    m_columns->addWidget(m_paneView, 1);
    // Needed because setParent() hides a widget, even one that was visible before.
    m_paneView->show();
}

void SettingsView::toggleCollapsed()
{
    const bool collapse = !m_sidebar->collapsed();
    // The choice is stored at once, so the next window built starts the same way.
    Defaults::standard().write(Pref::settingsSidebarCollapsed, collapse);
    m_sidebar->setCollapsed(collapse);
}

void SettingsView::open()
{
    // Only the first opening centres the window; later ones leave it where the user moved it. The
    // flag is set even when there is no primary screen.
    if (!m_centred) {
        m_centred = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::show();
    raise();
    activateWindow();
}

} // namespace vesk
