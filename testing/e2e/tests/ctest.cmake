# A whole class takes a few minutes, and each script runs two clients with their servers and
# displays: ctest counts two processors for it, so that a loaded run starts fewer of them at once
# rather than let their waits run out. Started first (ctest begins with the costliest tests): a
# test that needs two free processors is otherwise passed over while single ones fill each freed
# processor, and the scripts came last, seven at a time, with little else left to run beside them.
set(QOR_TEST_PROPERTIES TIMEOUT 420 PROCESSORS 2 COST 90)
