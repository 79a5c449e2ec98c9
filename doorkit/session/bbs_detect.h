// Which BBS started the door: RemoteAccess (CONFIG.RA) or another one marked by DORNODE.
#pragma once

// Sets BbsIsRa, or ends the program when no BBS is found.
void DetectBbs();
