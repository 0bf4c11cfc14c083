#include "Application/ApplicationResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace Brenic {

void InitializeApplicationResources()
{
    static std::once_flag once;
    std::call_once(once, RegisterResources);
}

} // namespace Brenic
