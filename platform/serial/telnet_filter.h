// The telnet protocol on the caller's line (RFC 854), done by libtelnet: commands and option
// negotiation are taken out of what the caller sends, also when split across reads; options
// this side does not support are refused (RFC 1143 negotiation: WILL -> DONT, DO -> WONT);
// CR NUL and CR LF reach the door as CR; 0xFF in the door's output is doubled.
//
// Binary transmission (RFC 856) is accepted both ways, so code page 437 passes unchanged;
// echo (RFC 857) is offered and suppress-go-ahead (RFC 858) accepted both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct telnet_t;
union telnet_event_t;

// Protocol bytes (RFC 854).
inline constexpr std::uint8_t kTelnetIac = 255;
inline constexpr std::uint8_t kTelnetDont = 254;
inline constexpr std::uint8_t kTelnetDo = 253;
inline constexpr std::uint8_t kTelnetWont = 252;
inline constexpr std::uint8_t kTelnetWill = 251;
inline constexpr std::uint8_t kTelnetSb = 250;
inline constexpr std::uint8_t kTelnetBreak = 243;
inline constexpr std::uint8_t kTelnetSe = 240;
inline constexpr std::uint8_t kTelnetOptBinary = 0;
inline constexpr std::uint8_t kTelnetOptEcho = 1;
inline constexpr std::uint8_t kTelnetOptSga = 3;

class TelnetFilter {
 public:
  TelnetFilter();
  ~TelnetFilter();
  TelnetFilter(const TelnetFilter&) = delete;
  TelnetFilter& operator=(const TelnetFilter&) = delete;

  // What the listening side asks for: binary both ways, echo by this side, suppress-go-ahead
  // both ways. The requests go to control.
  void AskOptions(std::string& control);
  // What a side that did not accept the connection asks for: character mode (echo by this
  // side, suppress-go-ahead both ways).
  void AskCharacterMode(std::string& control);
  // Bytes read from the line: the caller's data goes to data, answers to control.
  void Receive(const std::uint8_t* bytes, std::size_t count, std::string& data, std::string& control);
  // The door's bytes, escaped for the line, to out.
  void Send(const std::uint8_t* bytes, std::size_t count, std::string& out);
  // The same into room for MostBytesFor(count) bytes at out; how many were written.
  std::size_t Send(const std::uint8_t* bytes, std::size_t count, char* out);
  static constexpr std::size_t MostBytesFor(std::size_t count) { return 2 * count; }
  void Send(std::uint8_t byte, std::string& out) { Send(&byte, 1, out); }
  // Whether Send would give the byte as it is, alone.
  bool SendsUnchanged(std::uint8_t byte) const { return telnet_ != nullptr && byte != kTelnetIac; }
  // A break (IAC BRK) to control.
  void SendBreak(std::string& control);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Deliver(const char* bytes, std::size_t count);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;  // where received data goes while Receive runs
  std::string* send_ = nullptr;  // where bytes for the line go
  bool after_cr_ = false;        // the last data byte was CR: a NUL or LF after it goes
};
