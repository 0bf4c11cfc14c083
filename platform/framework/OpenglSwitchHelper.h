// Carries out a required switch of the OpenGL implementation: asks the application to quit so that
// it can restart with the other implementation.
#pragma once

#include <functional>

class QWidget;

namespace Brenic {
namespace App {

class OpenglSwitchHelper {
public:
    explicit OpenglSwitchHelper(QWidget* parent);
    // Returns true when a restart is needed and quitting was accepted; with any status other than
    // "switch required" nothing happens and the result is false.
    bool applyRequiredSwitch(const std::function<bool()>& quit, int mode, int status);

private:
    QWidget* m_parent;
};

} // namespace App
} // namespace Brenic
