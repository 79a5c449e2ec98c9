// The group's info program: intro, menu, screens, credits.
#pragma once

void HalvornMain();
