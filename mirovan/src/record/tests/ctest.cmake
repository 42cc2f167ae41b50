# These tests run processes named as the recorders and the gateway, which the client ends by name.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names)
