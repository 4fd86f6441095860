#pragma once
// The game's house ads and where the play scenes put the ads facade and wrapper.
namespace qh::content {
// The pictures the house network shows: a reel of the game's art for rewarded videos, a
// card for interstitials, a strip for banners.
void RegisterHouseAdCreatives();
// Both play scenes: the facade beside the game controller, the wrapper on an object of
// its own, and the ad operations bound to the revival panel and the result boards.
void RegisterPlaySceneAds();
}  // namespace qh::content
