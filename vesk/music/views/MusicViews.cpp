/*
 * Wraps the music widgets in factory functions, so a caller can build each view without naming its
 * class; no widget exists until a factory runs. The factories capture copies of the environment or
 * of the one field they need, so `env` itself may go away after the call. Raw pointers inside it,
 * such as the engine, are copied without ownership.
 */
#include "vesk/music/views/MusicViews.h"

#include "vesk/music/views/SpectrumOrSkip.h"

namespace vesk::MusicViews {

IslandViewSet viewSet(const MusicUI::Environment& env)
{
    IslandViewSet set;
    ActivityKindViews music;
    music.compactWings = [env](const ActivityViewInput& in) { return std::make_unique<MusicUI::CompactWings>(in, env); };
    music.wingGlyph = [env](const ActivityViewInput& in) { return std::make_unique<MusicUI::WingGlyph>(in, env); };
    music.detailView = [env](const ActivityViewInput& in, const ActivityViewActions& actions) {
        return std::make_unique<MusicUI::Detail>(in, actions, env);
    };
    music.pillContent = [average = env.averageColor](const Activity& a) { return MusicUI::pillContent(a, average); };
    music.detailSurface = [](const Activity&, int) { return MusicUI::detailSurface(); };
    set.kinds[ActivityKind::music] = std::move(music);

    set.compactParts.averageColor = env.averageColor;
    // The two strip factories return plain pointers: the Qt parent owns the widget, and without a
    // parent the caller does.
    set.compactParts.spectrum = [env](bool playing, bool tall, std::optional<QColor> tint, QWidget* parent) -> QWidget* {
        auto* view = new SpectrumOrSkip({env.engine, env.skip.get(), env.visibility}, parent);
        view->set(playing, tall, tint);
        return view;
    };
    set.compactParts.art = [cache = env.art](const std::optional<QByteArray>& data, double size, double radius,
                                             QWidget* parent) -> QWidget* {
        auto* art = new MusicUI::Art(cache, size, radius, parent);
        art->setData(data);
        return art;
    };
    return set;
}

} // namespace vesk::MusicViews
