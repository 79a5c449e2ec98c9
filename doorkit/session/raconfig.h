// RemoteAccess's configuration files and limits.
#pragma once

// BbsDir from RA, CONFIG.RA, MODEM.RA.
void LoadBbsConfig();
// The caller's security level and what LIMITS.RA gives for it.
void ApplyLimits();
