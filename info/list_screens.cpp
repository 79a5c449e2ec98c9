/*
 * Hands each list to the shared pager; just the board list passes true, because its ANSI sequences
 * must be interpreted instead of written as plain text.
 */
#include "info/list_screens.h"

#include "info/content_texts.h"
#include "info/text_pager.h"
#include "platform/cp437.h"

void ShowMemberList() { ShowTextPager(CP437("                                 Zuv MεMBεRS  "), kMemberList, false); }
void ShowBoardList() { ShowTextPager(CP437("                                 Zuv B0ÆRDS   "), kBoardList, true); }
void ShowReleaseList() { ShowTextPager(CP437("                                Zuv RεLεÆSεS  "), kReleaseList, false); }
void ShowInformationPages() {
  ShowTextPager(CP437("                                  S0Mε iNF0   "), kInformationPages, false);
}
