# The accepted upgrade ends every process of this user named like a companion program
# (kestrun, vantor, the recorders): no test running such a program may run meanwhile.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names)
