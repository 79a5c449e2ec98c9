// hello-door: the smallest whole door on the Tuvo kit. It greets the caller in colour, asks a
// question answered with one key, shows a display file and ends in order, handing the caller
// back to the board with errorlevel 0.
#include <tuvo/door.h>

#include <cstdint>

namespace {

// Y or N from either keyboard, in upper case; other keys (and extended keys, which arrive as
// 00h and a scan code) are passed over.
char ReadYesOrNo() {
  for (;;) {
    std::uint8_t key = DoorReadKey();
    if (key == 0) {
      DoorReadKey();
      continue;
    }
    if (key == 'y' || key == 'n') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    if (key == 'Y' || key == 'N') return static_cast<char>(key);
  }
}

void HelloFlow() {
  DoorStart();
  DoorSetActivity("Saying hello");

  DoorClrScr();
  DoorTextColor(14);
  DoorWriteLn("Hello from a door built on Tuvo!");
  DoorTextColor(11);
  DoorWrite("Do you still dial up boards? (Y/N) ");
  const char answer = ReadYesOrNo();
  DoorTextColor(15);
  DoorWriteLn(answer == 'Y' ? "Yes" : "No");
  DoorLog(answer == 'Y' ? "hello-door: the caller still dials up" : "hello-door: the caller no longer dials up");

  // HELLO.ANS for callers with ANSI, HELLO.ASC for the others, found beside the program.
  if (DoorDisplayFile("HELLO", "", false) == 1) DoorWriteLn("(HELLO.ANS is missing.)");

  DoorTextColor(7);
  DoorWrite("Press a key to return to the board.");
  DoorReadKey();
  DoorWriteLn();
}

}  // namespace

int main(int argc, char** argv) {
  return DoorMain(argc, argv, HelloFlow,
                  {"hello-door", "Usage: hello-door\nRun by the board with its drop files in the current directory.\n",
                   "An example door of the Tuvo door kit.\n"});
}
