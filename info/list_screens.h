// The four lists of the menu, each through the pager under its own title.
#pragma once

void ShowMemberList();
void ShowBoardList();
void ShowReleaseList();
void ShowInformationPages();
