#pragma once
// Hands the end screen to the save-picture controller: the title, what to
// draw and what to hide, the save and wallpaper buttons, the wallpaper
// service when the device has one. Done on every arrival at the end screen.
namespace ovrilla {

class GameRoot;

void wireGallery(GameRoot& root);

}  // namespace ovrilla
