#include "vesk/notifications/Banner.h"

#include <QHashFunctions>

namespace vesk {

std::size_t bannerKey(const Banner& banner)
{
    return qHashMulti(0, banner.appName.value_or(QString()), banner.title, banner.body);
}

} // namespace vesk
