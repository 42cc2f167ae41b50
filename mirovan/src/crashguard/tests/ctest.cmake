# A restarted client ends the uploader named kestrun at start-up, which the uploader's own
# tests run beside a client.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names)
