"""Small figures: median with its range, rates between samples, fitted slopes."""

import statistics


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return {"n": 0, "median": None, "min": None, "max": None, "values": []}
    return {"n": len(values), "median": statistics.median(values), "min": min(values),
            "max": max(values), "values": [round(v, 4) for v in values]}


def ratio(numerator, denominator):
    if not numerator or not denominator or numerator["median"] is None or not denominator["median"]:
        return None
    return numerator["median"] / denominator["median"]


def slope(xs, ys):
    """Least-squares slope of ys over xs; 0 where no line can be fitted."""
    if len(xs) < 2 or len(set(xs)) < 2:
        return 0.0
    return statistics.linear_regression(xs, ys).slope


def cpu_per_minute(first, last):
    minutes = (last["ns"] - first["ns"]) / 60e9
    return (last["cpu_s"] - first["cpu_s"]) / minutes if minutes > 0 else None


def intervals_ms(times_ns):
    return [(b - a) / 1e6 for a, b in zip(times_ns, times_ns[1:])]
