// Which platform services the game gets: the desktop recorder unless the phone's native
// library chose its own before first use; a later choice changes nothing.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "services/DesktopInterfaceManager.h"
#include "services/InterfaceManager.h"

namespace {

class OtherServices final : public InterfaceManager {};

InterfaceManager& otherServices() {
    static OtherServices services;
    return services;
}

TEST(PlatformServicesTest, TheDesktopRecorderUnlessChosenBeforeFirstUse) {
    InterfaceManager* inUse = InterfaceManagerInstance::getInstance()->getInterfaceManager();
    EXPECT_EQ(inUse, &DesktopInterfaceManager::shared());

    eng::LogCapture log;
    EXPECT_FALSE(InterfaceManagerInstance::selectImplementation(&otherServices));
    EXPECT_EQ(InterfaceManagerInstance::getInstance()->getInterfaceManager(), inUse);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "platform services: the implementation is chosen before first use; the one in use stays"});
}

} // namespace
