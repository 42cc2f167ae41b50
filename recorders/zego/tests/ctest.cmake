# The client ends processes named like the recorders; these tests run zegowriter.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names)
