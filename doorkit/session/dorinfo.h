// DORINFO?.DEF, the drop file of boards other than RemoteAccess (and the COM port under it).
#pragma once

// Sets ComPort and LineNumber and, without EXITINFO.BBS, the caller's fields; may end the
// program when no drop file can be read.
void ReadDorInfo();
