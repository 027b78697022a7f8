# The publisher's Ed25519 public key the lobby checks every catalogue with (base64 of the 32
# bytes, one line as tools/demo-publisher.pub). The default is the repository's demo key, whose
# private half is public: a publisher builds with their own (see the README's publisher
# section). "none" builds a lobby that believes unsigned catalogues.
file(STRINGS ${CMAKE_SOURCE_DIR}/tools/demo-publisher.pub VANTO_DEMO_PUBLISHER_KEY LIMIT_COUNT 1)
set(VANTO_PUBLISHER_KEY "${VANTO_DEMO_PUBLISHER_KEY}" CACHE STRING
    "Publisher's Ed25519 public key (base64) for catalogue signatures, or none")
set(VANTO_PUBLISHER_KEY_IS_DEMO OFF)
if(VANTO_PUBLISHER_KEY STREQUAL "none")
  set(VANTO_PUBLISHER_KEY_TEXT "")
  if(NOT VANTO_HOST_TOOLS_ONLY)
    message(WARNING
      "\n  *** VANTO_PUBLISHER_KEY=none: this lobby believes UNSIGNED catalogues. ***\n"
      "  Anyone on a player's network path can make it install and run any program.\n"
      "  Build with your publisher key for any lobby you hand out.\n")
  endif()
else()
  # Base64 of 32 bytes: 43 characters and one "=" (the update rules' tests decode it).
  string(LENGTH "${VANTO_PUBLISHER_KEY}" key_length)
  if(NOT key_length EQUAL 44 OR NOT VANTO_PUBLISHER_KEY MATCHES "^[A-Za-z0-9+/]+=$")
    message(FATAL_ERROR "VANTO_PUBLISHER_KEY must be base64 of a 32-byte Ed25519 public key "
                        "(44 characters), or none")
  endif()
  set(VANTO_PUBLISHER_KEY_TEXT "${VANTO_PUBLISHER_KEY}")
  if(VANTO_PUBLISHER_KEY STREQUAL VANTO_DEMO_PUBLISHER_KEY)
    set(VANTO_PUBLISHER_KEY_IS_DEMO ON)
    if(NOT VANTO_HOST_TOOLS_ONLY)
      message(WARNING
        "\n  *** This lobby trusts the DEMO publisher key (tools/demo-publisher.pub). ***\n"
        "  Its private key is in the repository: anyone can sign catalogues this lobby believes.\n"
        "  Fine for the demo and the tests; a lobby you hand out needs\n"
        "  -DVANTO_PUBLISHER_KEY=<your public key> (tools: vanto-publisher keygen).\n")
    endif()
  endif()
endif()
