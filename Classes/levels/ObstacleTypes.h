#pragma once
// Obstacle type codes: the "Type" attribute of a level file's obstacle records. The
// catalogue (image, body, behaviour of each code) is in Obstacle.cpp; the codes that
// other parts of the game tell apart are named here.
namespace obstacletype {

inline constexpr int kFirst = 1;
inline constexpr int kLast = 48;

inline constexpr int kRoller1 = 1; // rollers 1 to 4
inline constexpr int kRoller4 = 4;
inline constexpr int kHangingHinge = 5;
inline constexpr int kStar = 6;
inline constexpr int kCheckpointFlag = 7;
inline constexpr int kSpring = 9;
inline constexpr int kHeart = 12;
inline constexpr int kCityEndFlag = 13;
inline constexpr int kGlider = 18;
inline constexpr int kBike = 19;
inline constexpr int kBird1 = 27;
inline constexpr int kBird2 = 28;
inline constexpr int kBooster = 29;
inline constexpr int kBlade = 31;
inline constexpr int kForestEndFlag = 38;
inline constexpr int kJumpMarker = 41;
inline constexpr int kRollMarker = 42;
inline constexpr int kExitMarker = 43;
inline constexpr int kEmpty = 44;
inline constexpr int kMagnet = 45;
inline constexpr int kAutorun = 46;
inline constexpr int kStandingHinge = 47;
inline constexpr int kCrate = 48;

constexpr bool isRoller(int type) { return type >= kRoller1 && type <= kRoller4; }
constexpr bool isBird(int type) { return type == kBird1 || type == kBird2; }
constexpr bool isMarker(int type) { return type >= kJumpMarker && type <= kExitMarker; }
constexpr bool isEndFlag(int type) { return type == kCityEndFlag || type == kForestEndFlag; }

} // namespace obstacletype
