"""What the Python tests of the whole program share: waiting for a condition,
and walking an AT-SPI tree."""
import sys
import time


def poll(condition, timeout=30.0, interval=0.05, passing=()):
    """The first true value of condition() before the timeout, else None.
    The exceptions in `passing` count as not yet."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = condition()
            if value:
                return value
        except passing:
            pass
        time.sleep(interval)
    return None


def wait_for(condition, what, timeout=10.0, passing=()):
    """poll(), and the test ends with FAIL: `what` when the condition never holds."""
    value = poll(condition, timeout, passing=passing)
    if not value:
        sys.exit(f'FAIL: {what}')
    return value


def descendants(node):
    """Every accessible below `node`, depth first."""
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)
