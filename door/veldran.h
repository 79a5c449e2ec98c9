// The last-callers door: its whole flow, from the file checks to the credits.
#pragma once

void VeldranMain();
