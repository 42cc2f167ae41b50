set(QOR_XVFB_OPTIONS "--composite")
