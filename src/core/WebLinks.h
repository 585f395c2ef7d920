#pragma once
// The web pages the game opens (the start screen, the level managers). They live here, in one place, so that a
// new store listing or policy page is a one-line change. They are fixed addresses:
// nothing a player or a scene file supplies ever becomes part of one.
#include <string_view>

namespace cb::weblinks {

inline constexpr std::string_view kRateGame = "https://store.example.com/apps/cellbreak";  // the game's own listing
inline constexpr std::string_view kMoreGames =
    "https://store.example.com/developer/cellbreak-studio";  // the maker's listing
inline constexpr std::string_view kPrivacyPolicy = "https://cellbreak.example.com/privacy";

// The store pages of the maker's other games, one per cross-promotion button and
// promotion icon.
inline constexpr std::string_view kOtherGames[] = {
    "https://store.example.com/apps/cellbreak-studio.night-racer",
    "https://store.example.com/apps/cellbreak-studio.city-sniper",
    "https://store.example.com/apps/cellbreak-studio.truck-hauler",
    "https://store.example.com/apps/cellbreak-studio.sky-stunts",
    "https://store.example.com/apps/cellbreak-studio.harbour-heist",
    "https://store.example.com/apps/cellbreak-studio.border-patrol",
    "https://store.example.com/apps/cellbreak-studio.rally-king",
};

}  // namespace cb::weblinks
