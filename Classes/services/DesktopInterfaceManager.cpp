/*
 * Stands in for the phone's services by logging requests; the exit dialog and video results also
 * act, through the installed handler and the base class's events.
 */
#include "services/DesktopInterfaceManager.h"

#include "director/Director.h"

DesktopInterfaceManager& DesktopInterfaceManager::shared() {
    static DesktopInterfaceManager instance;
    return instance;
}

void DesktopInterfaceManager::record(const char* name, std::vector<Arg> args) {
    m_calls.push_back(Call{eng::Director::getInstance()->getCurrentFrame(), name, std::move(args)});
}

void DesktopInterfaceManager::showExitPopUp() {
    // Recorded before the handler runs, so the request is already in the list if the handler ends
    // the program.
    record("showExitPopUp", {});
    if (m_exitHandler) m_exitHandler();
}

void DesktopInterfaceManager::OnVideoAdsSuccess() {
    record("OnVideoAdsSuccess", {});
    InterfaceManager::OnVideoAdsSuccess();
}

void DesktopInterfaceManager::OnVideoAdsFailed() {
    record("OnVideoAdsFailed", {});
    InterfaceManager::OnVideoAdsFailed();
}

bool DesktopInterfaceManager::isInternetConnected() {
    record("isInternetConnected", {});
    m_isInternetConnected = true;
    return m_isInternetConnected;
}
