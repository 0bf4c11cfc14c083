/*
 * Turns a "switch required" status into a call of the quit callback and hands back its answer.
 */
#include "framework/OpenglSwitchHelper.h"

#include "framework/OpenglSupport.h"

#include <glog/logging.h>

namespace Brenic {
namespace App {

OpenglSwitchHelper::OpenglSwitchHelper(QWidget* parent) : m_parent(parent) {}

bool OpenglSwitchHelper::applyRequiredSwitch(const std::function<bool()>& quit, int mode, int status)
{
    // Calling an empty std::function would throw, so it counts as no switch.
    if (status != OPENGL_SWITCH_REQUIRED || !quit)
        return false;
    LOG(INFO) << "OpenGL: switching the implementation (mode " << mode << ")";
    return quit();
}

} // namespace App
} // namespace Brenic
