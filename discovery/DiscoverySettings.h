#pragma once
#include <cstdint>
#include <string>

extern const std::string MULTICAST_GROUP_IP;
extern const std::string MULTICAST_GROUP_PORT;
extern const std::string UDP_LISTEN_PORT;
extern const std::string TIMEOUT;

constexpr const char* SETTINGS_FILE_NAME = "discovery.cfg";

struct DiscoverySettings {
  std::string groupIp = "225.0.0.1";
  uint16_t groupPort = 55584;
  uint16_t listenPort = 55585;
  int32_t timeout = 2000;
};

// Loaded with the library; each run reads the settings file on top of it.
extern DiscoverySettings settings;

// Overwrites the fields the file names; a missing file changes nothing.
void readSettings(DiscoverySettings& record, const char* fileName);
