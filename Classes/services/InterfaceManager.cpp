/*
 * Turns video ad results into director events and settles, once per process, which platform
 * implementation the game talks to.
 */
#include "services/InterfaceManager.h"

#include "services/DesktopInterfaceManager.h"
#include "base/Log.h"
#include "director/Director.h"

void InterfaceManager::OnVideoAdsSuccess() {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("VIDEOSTATUSTRUE");
}

void InterfaceManager::OnVideoAdsFailed() {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("VIDEOSTATUSFALSE");
}

namespace {

// Needed because a pointer to DesktopInterfaceManager::shared, which returns the derived type,
// does not convert to Implementation.
InterfaceManager& desktopRecorder() { return DesktopInterfaceManager::shared(); }

// Initialised with a constant, so it is set before any dynamic initialiser runs and cannot
// overwrite an early selection.
InterfaceManagerInstance::Implementation s_implementation = &desktopRecorder;
bool s_instanceExists = false;

} // namespace

InterfaceManagerInstance* InterfaceManagerInstance::getInstance() {
    static InterfaceManagerInstance instance;
    return &instance;
}

InterfaceManagerInstance::InterfaceManagerInstance() : m_interfaceManager(&s_implementation()) {
    s_instanceExists = true;
}

bool InterfaceManagerInstance::selectImplementation(Implementation implementation) {
    if (!implementation) return false;
    // Selecting the implementation already in use still succeeds after the instance exists.
    if (s_instanceExists && implementation != s_implementation) {
        eng::Log::write("platform services: the implementation is chosen before first use; the one in use stays");
        return false;
    }
    s_implementation = implementation;
    return true;
}
