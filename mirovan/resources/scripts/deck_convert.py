#!/usr/bin/python3
# Converts a presentation to a PDF (one page a slide) and counts each slide's click steps, through
# LibreOffice's UNO interface:
#   deck_convert.py SOFFICE SOURCE PDF PROFILE_URL PIPE_NAME
# SOFFICE is started headless with the private profile and accepts on the named pipe; it ends with
# the script. On success the last line of standard output is {"steps": [n, ...]}, one number a
# slide. Exit codes: 0 done, 2 bad arguments, 3 no UNO for Python, 4 LibreOffice did not answer,
# 5 the source could not be loaded or exported.
import json
import subprocess
import sys
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError:
    print("deck_convert: python3-uno is not installed", file=sys.stderr)
    sys.exit(3)

ON_CLICK = 1       # com.sun.star.presentation.EffectNodeType
MAIN_SEQUENCE = 4


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def node_type(node):
    for entry in node.UserData or ():
        if entry.Name == "node-type":
            return entry.Value
    return None


def children(node):
    if not hasattr(node, "createEnumeration"):
        return []
    found = []
    items = node.createEnumeration()
    while items.hasMoreElements():
        found.append(items.nextElement())
    return found


def count_clicks(node):
    # Each effect started by a click is one step; effects with or after the previous one are not.
    clicks = 1 if node_type(node) == ON_CLICK else 0
    return clicks + sum(count_clicks(child) for child in children(node))


def slide_steps(page):
    root = page.AnimationNode if hasattr(page, "AnimationNode") else None
    if root is None:
        return 0
    return sum(count_clicks(child) for child in children(root) if node_type(child) == MAIN_SEQUENCE)


def die_with_parent():
    # The office must not outlive a script that is killed at its time limit.
    import ctypes
    import signal
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def connect(pipe, office, limit_s=60):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        if office.poll() is not None:
            return None
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            time.sleep(0.2)
    return None


def main(argv):
    if len(argv) != 6:
        print("usage: deck_convert.py SOFFICE SOURCE PDF PROFILE_URL PIPE_NAME", file=sys.stderr)
        return 2
    soffice, source, pdf, profile, pipe = argv[1:]
    office = subprocess.Popen([soffice, "-env:UserInstallation=" + profile, "--headless", "--invisible",
                               "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % pipe],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=die_with_parent)
    desktop = None
    try:
        context = connect(pipe, office)
        if context is None:
            print("deck_convert: LibreOffice did not answer", file=sys.stderr)
            return 4
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        try:
            document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), "_blank", 0,
                                                    (prop("Hidden", True), prop("ReadOnly", True)))
        except Exception as error:
            document = None
            print("deck_convert: cannot load: %s" % error, file=sys.stderr)
        if document is None or not hasattr(document, "DrawPages"):
            print("deck_convert: not a presentation", file=sys.stderr)
            return 5
        pages = document.DrawPages
        steps = [slide_steps(pages.getByIndex(i)) for i in range(pages.getCount())]
        try:
            document.storeToURL(uno.systemPathToFileUrl(pdf), (prop("FilterName", "impress_pdf_Export"),))
        except Exception as error:
            print("deck_convert: cannot export: %s" % error, file=sys.stderr)
            return 5
        document.close(True)
        print(json.dumps({"steps": steps}))
        sys.stdout.flush()
        return 0
    finally:
        try:
            if desktop is not None:
                desktop.terminate()
        except Exception:
            pass  # the office ends with the bridge
        try:
            office.wait(timeout=10)
        except subprocess.TimeoutExpired:
            office.kill()
            office.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
