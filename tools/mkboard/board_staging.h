// A board is written whole or not at all: every file goes first into a staging directory
// beside the board's place (same file system), and only a board written without error is
// put in place. A new board arrives with one rename; into an existing board the files move
// one by one, replacing their old versions and leaving the board's other files alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Makes the staging directory for board_dir (creating board_dir's parent when missing).
std::optional<std::filesystem::path> MakeStagingDir(const std::filesystem::path& board_dir, std::string& error);
// Moves what staging holds to board_dir and removes staging.
bool PutInPlace(const std::filesystem::path& staging, const std::filesystem::path& board_dir, std::string& error);
// Removes staging and the parent directories MakeStagingDir created, after a failure.
void DiscardStaging(const std::filesystem::path& staging);
