// Stand-ins for the parts of the info program still to come: the intro with its music.
#pragma once

void ShowIntro();

void MusicFadeOut();
void MusicStop();
void MusicRelease();
