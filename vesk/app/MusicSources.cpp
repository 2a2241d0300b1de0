#include "vesk/app/MusicSources.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"

#include <QCoreApplication>

namespace vesk {

SystemNowPlayingProvider::Adapter MusicSources::shippedAdapter()
{
    return {QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(SystemNowPlayingProvider::adapterName),
            FileLocations::appSupportDir()};
}

MusicSources::MusicSources(const Setup& setup, const Published<QList<Activity>>& activities)
    : m_system(std::make_shared<SystemNowPlayingProvider>(setup.adapter, *setup.scheduler, setup.clock, setup.workspace,
                                                          setup.processes)),
      // The players and the browser sources join this list, before and after the system source.
      m_router(std::make_unique<MusicSourceRouter>(std::vector<std::shared_ptr<MusicProvider>>{m_system}, setup.clock)),
      m_lastPlayed(activities, setup.defaults ? *setup.defaults : Defaults::standard(), setup.lastPlayedFolder)
{
}

MusicSources::~MusicSources() = default;

void MusicSources::start()
{
    m_system->start();
}

void MusicSources::stop()
{
    m_system->stop();
}

} // namespace vesk
