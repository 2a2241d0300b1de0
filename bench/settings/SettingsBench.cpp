// The settings window's first open (the window, its sidebar and the General pane, laid out and
// painted once) and one evaluation of the Status pane's nineteen features.
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/platform/sim/SimLoginItem.h"
#include "vesk/platform/sim/SimPermissions.h"
#include "vesk/settings/GeneralPane.h"
#include "vesk/settings/KeyBackedSwitch.h"
#include "vesk/settings/SettingsRouter.h"
#include "vesk/settings/SettingsView.h"
#include "vesk/settings/StatusRules.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

// Router, view and pane are made anew in each pass, so every iteration is a first open; destroying
// them at the end of the pass is timed as well. The services and the target image are shared by
// all passes.
void BM_SettingsFirstOpen(benchmark::State& state)
{
    SimPermissions permissions;
    SimLoginItem loginItem;
    SettingsServices services;
    // The services hold plain pointers to these two simulations, which therefore have to outlive
    // every view made below.
    services.permissions = &permissions;
    services.loginItem = &loginItem;
    services.notifications = std::make_shared<KeyBackedSwitch>(Pref::notificationsEnabled, [] { return true; });
    services.volumeKeys = std::make_shared<KeyBackedSwitch>(Pref::volumeKeysReplaceOverlay, [] { return true; });
    QImage frame(SettingsView::minimumContent, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SettingsRouter router;
        SettingsView view(router);
        view.setPaneFactory(SettingsPane::general, [&services] { return new GeneralPane(services); });
        view.open();
        // Delivers the events that opening the window has queued, so that they are handled before
        // the picture is taken.
        QApplication::processEvents();
        view.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_SettingsFirstOpen)->Unit(benchmark::kMillisecond);

// The inputs are built once and stay the same, so only the evaluation of the rules, and freeing
// its result, is timed.
void BM_StatusGroups(benchmark::State& state)
{
    CapabilityRegistry registry;
    StatusRules::Inputs in;
    in.registry = &registry;
    in.browsers = {{QStringLiteral("Firefox"), true}, {QStringLiteral("Chromium"), true}};
    for (auto _ : state) {
        const auto groups = StatusRules::groups(in);
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(BM_StatusGroups)->Unit(benchmark::kMicrosecond);

} // namespace
