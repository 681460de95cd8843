#include "services/InterfaceManager.h"

#include "services/DesktopInterfaceManager.h"
#include "director/Director.h"

void InterfaceManager::OnVideoAdsSuccess() {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("VIDEOSTATUSTRUE");
}

void InterfaceManager::OnVideoAdsFailed() {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("VIDEOSTATUSFALSE");
}

InterfaceManagerInstance* InterfaceManagerInstance::getInstance() {
    static InterfaceManagerInstance instance;
    return &instance;
}

InterfaceManagerInstance::InterfaceManagerInstance() : m_interfaceManager(&DesktopInterfaceManager::shared()) {}
