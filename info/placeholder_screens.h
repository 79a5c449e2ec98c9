// Stand-ins for the parts of the info program still to come: the intro with its music, the
// logo screen, the four list screens, the application form and the ANSI interpreter's
// reset. Each screen shows the blank screen until a key and closes like the real one.
#pragma once

void ShowIntro();
void ShowLogoScreen();
void ShowMemberList();
void ShowBoardList();
void ShowReleaseList();
void ShowInformationPages();
void ShowApplicationForm();

void AnsiReset();

void MusicFadeOut();
void MusicStop();
void MusicRelease();
