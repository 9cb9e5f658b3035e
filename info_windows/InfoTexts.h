#pragma once

// Our own texts for the pictures: the drum the photographs show and who made the program.
namespace infotexts {
inline constexpr const char* kModelName = "Urna Drumo 90";
inline constexpr const char* kCredit = "Ideato e realizzato da Zelmi";
inline constexpr const char* kPersonName = "Zelmi";
} // namespace infotexts
