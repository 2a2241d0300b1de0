#pragma once

#include "vesk/onboarding/scene/ShowcaseLayer.h"

// The scenes of the guide's items, each a pure function of the scene time t returning the 440 × 240
// stage. The pill items play Showcase::pillScene instead.
namespace vesk::ShowcaseScenes {

// Gestures: opening and closing.
ShowcaseLayer clickToOpen(double t);
ShowcaseLayer quietMode(double t);
ShowcaseLayer swipeDownToOpen(double t);
ShowcaseLayer swipeUpToClose(double t);
ShowcaseLayer escOrClickAway(double t);
ShowcaseLayer clickAPart(double t);
// Gestures: music, pills, lists and files.
ShowcaseLayer swipeToSkip(double t);
ShowcaseLayer dragTheMusicOut(double t);
ShowcaseLayer clickTheArt(double t);
ShowcaseLayer swipeTheTimer(double t);
ShowcaseLayer swipeUpOnAPill(double t);
ShowcaseLayer swipeDownOnAPill(double t);
ShowcaseLayer swipeToClear(double t);
ShowcaseLayer dropFilesOnIt(double t);
// The same where files cannot be sent on: the one "Keep" tile, without the AirDrop one.
ShowcaseLayer dropFilesToKeep(double t);
// Abilities: media, calls and messages.
ShowcaseLayer nowPlaying(double t);
ShowcaseLayer floatingPlayer(double t);
ShowcaseLayer calls(double t);
ShowcaseLayer messagesAndReplies(double t);
// Abilities: notifications, tools and the computer.
ShowcaseLayer theBellTab(double t);
ShowcaseLayer timer(double t);
ShowcaseLayer clipboard(double t);
ShowcaseLayer screenRecording(double t);
ShowcaseLayer volume(double t);
ShowcaseLayer twoScreens(double t);

} // namespace vesk::ShowcaseScenes
