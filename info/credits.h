// The credits line at the end of the program: a bright head sweeps across it and back.
#pragma once

void ShowCredits();
