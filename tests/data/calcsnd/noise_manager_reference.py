#!/usr/bin/env python3
"""Reference values for the noise-manager tests: the emissions, energies and emit.csv rows of one small
roadway segment, worked out here from the emission model's formulas and tables (emission_reference.py)
and the manager's rules, independently of the code under test. 32-bit floats are emulated where the
program keeps speeds, grades and lengths in them.

Run: python3 noise_manager_reference.py  -- writes emit.csv beside this file and prints
the C++ constants that the tests embed.
"""
import math
import os
import struct

from emission_reference import BANDS, rows, split, spectral, level


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


# ---- the case (kept in step with NoiseManagerTest.cpp) ---------------------------------------------------
START = (0.0, 0.0, 0.0)
END = (100.0, 0.0, 2.0)
PAVEMENT = 0
ROADWAY_NAME, POINT_NAME = 'Main St', 'p1'
CONTROL_DEVICE, SPEED_CONSTRAINT, AFFECTED = 1, f32(15.5), 40
# flows in stored order: (type, hourly volume, speed)
FLOWS = [(0, 1000, 60.0), (2, 100, 55.0), (0, 5, 30.0), (1, 50, 50.0), (5, 10, 50.0)]
CONTROL_MASK, UPGRADE_MASK = 0x1, 0x4
# vehicle overrides: (type, start speed, kind)
OVERRIDES = [(0, 20.0, 0), (2, 55.0, 1)]
STACK_TYPES = 0x4
T1, T2 = 0.25, 0.5
GEOMETRY_FACTOR = 0.75
RECEIVER_ADJUSTMENT = 10.0 ** (2.0 / 10.0)
NAMES = ['Autos', 'MTrucks', 'HTrucks', 'Buses', 'Motorcycles', 'User 1', 'User 2', 'User 3', 'User 4']
CONTROL_NAMES = ['None', 'Stop', 'Signal', 'Toll', 'Onramp']


def attenuation(h, i):
    return 2.0 ** -((i % 5) + h)


# ---- speeds (the program's curve constants are 32-bit floats) ---------------------------------------------
ACC = {0: (130.278, 0.119, 3950.05, 0.208, 0.482), 1: (69.427, 0.16, 1737.23, 0.281, 0.5),
       2: (64.427, 0.16, 1737.23, 0.281, 0.5), 3: (69.427, 0.16, 1737.23, 0.281, 0.5),
       4: (130.278, 0.119, 3950.05, 0.208, 0.482)}
DEC = (64.606, 0.196, 3996.8479, 0.121, 1.268, 75.0)


def accel(t, g, x, vs):
    a1, b1, a2, b2, n = [f32(v) for v in ACC[t]]
    vmax = a1 * math.exp(-b1 * g)
    if vs >= vmax:
        return vs
    k = a2 * math.exp(-b2 * g)
    s0 = max(0.0, math.log(vmax) - math.log(vmax - vs)) ** (1.0 / n)
    return (1.0 - math.exp(-(((s0 * k + x) / k) ** n))) * vmax


def crawl(g):
    return f32(DEC[0]) * math.exp(-f32(DEC[1]) * g)


def decel(g, x, vs):
    a1, b1, a2, b2, n, ve = [f32(v) for v in DEC]
    vc = a1 * math.exp(-b1 * g)
    if not vs > vc or not vc < ve:
        return vs
    k = a2 * math.exp(-b2 * g)
    s0 = max(0.0, math.log(ve - vc) - math.log(vs - vc)) ** (1.0 / n)
    return vc + math.exp(-(((s0 * k + x) / k) ** n)) * (ve - vc)


def curve_speed(t, g, x, vs):
    if crawl(g) < vs:
        return f32(decel(g, x, vs))
    return f32(accel(t if t < 5 else t - 5, g, x, vs))


def elemental_speed(t, vs, g, length, cruise, t1, t2):
    sa = min(curve_speed(t, g, f32(f32(t1) * length), vs), cruise)
    sb = min(curve_speed(t, g, f32(f32(t2) * length), vs), cruise)
    return f32((sa + sb) / 2.0)


dx, dy, dz = END[0] - START[0], END[1] - START[1], END[2] - START[2]
GRADE = f32(dz * 100.0 / math.sqrt(dx * dx + dy * dy))
LENGTH = f32(math.sqrt(f32(dx * dx + dy * dy + dz * dz)))


# ---- emissions -----------------------------------------------------------------------------------------
def band_energies(t, mode, s, volume, share):
    """(lower, upper) per band for type t at speed s with volume and share (percent)."""
    if t > 4:
        return None  # the user slots of this case are not defined
    abc, spectrum, lmnpq = rows(t, PAVEMENT, mode)
    k = volume * (share / 100.0) / s * 0.0296
    upper_weights = [b[3] if (STACK_TYPES >> t) & 1 else b[2] for b in BANDS]
    lower, upper = [], []
    for i, band in enumerate(BANDS):
        f = band[0]
        lb = spectral(spectrum, s, f) + level(abc, s)
        assert -300.0 < lb < 300.0
        e = 10.0 ** (lb / 10.0) * k
        g = 1.0 / (split(lmnpq, f) + 1.0)
        lower.append(band[1] * e * g)
        upper.append(upper_weights[i] * e * (1.0 - g))
    return lower, upper


def zero_block():
    return [[[0.0] * 24, [0.0] * 24] for _ in range(9)]


steady = zero_block()
speed = [0.0] * 9
volume = [0.0] * 9
present = 0
for t, v, s in FLOWS:
    if (present >> t) & 1:
        continue
    present |= 1 << t
    volume[t], speed[t] = float(v), f32(s)
    if (UPGRADE_MASK >> t) & 1:
        share = 0
    elif (CONTROL_MASK >> t) & 1:
        share = 100 - AFFECTED
    else:
        share = 100
    if share <= 0:
        continue
    result = band_energies(t, 0, speed[t], volume[t], share)
    if result:
        steady[t][0], steady[t][1] = result

accelerating = zero_block()
control_speed = [0.0] * 9
upgrade_speed = [0.0] * 9
for t, vs, kind in OVERRIDES:
    if volume[t] <= 0:
        continue
    share = AFFECTED if kind == 0 else (100 - AFFECTED if (CONTROL_MASK >> t) & 1 else 100)
    a = elemental_speed(t, f32(vs), GRADE, LENGTH, speed[t], T1, T2)
    (control_speed if kind == 0 else upgrade_speed)[t] = a
    result = band_energies(t, 1, a, volume[t], share)
    if result:
        for i in range(24):
            accelerating[t][0][i] += result[0][i]
            accelerating[t][1][i] += result[1][i]


def type_band(t, i):
    u = 2 if (STACK_TYPES >> t) & 1 else 1
    return ((steady[t][0][i] + accelerating[t][0][i]) * attenuation(0, i) +
            (steady[t][1][i] + accelerating[t][1][i]) * attenuation(u, i))


factor = GEOMETRY_FACTOR * RECEIVER_ADJUSTMENT
total = sum(type_band(t, i) for t in range(9) for i in range(24)) * GEOMETRY_FACTOR * RECEIVER_ADJUSTMENT
by_type = [sum(type_band(t, i) for i in range(24)) * GEOMETRY_FACTOR * RECEIVER_ADJUSTMENT for t in range(9)]
reference_band = sum(type_band(t, 13) for t in range(9)) * GEOMETRY_FACTOR * RECEIVER_ADJUSTMENT


# ---- emit.csv rows -------------------------------------------------------------------------------------
def num(x):
    return '%g' % x


def block(energy):
    out = []
    for t in range(9):
        stack = (STACK_TYPES >> t) & 1
        out.append('"%s","tire",' % NAMES[t] + ''.join(num(v) + ',' for v in energy[t][0]))
        out.append('"","engine",' + ''.join(('0' if stack else num(v)) + ',' for v in energy[t][1]))
        out.append('"","stack",' + ''.join((num(v) if stack else '0') + ',' for v in energy[t][1]))
    return out


def name_row():
    return '"",' + ''.join('"%s",' % n for n in NAMES)


def value_row(label, values):
    return '"%s",' % label + ''.join(num(v) + ',' for v in values)


lines = ['"Roadway:",%s,%s,%s,"",%s,%s,%s,"%s::%s"' % (tuple(num(c) for c in START + END) +
                                                      (ROADWAY_NAME, POINT_NAME)),
         '"Grade":,' + num(GRADE),
         '"Traffic Control:","%s",%s,%d' % (CONTROL_NAMES[CONTROL_DEVICE], num(SPEED_CONSTRAINT), AFFECTED),
         name_row(), value_row('speed:', speed), value_row('volume:', volume),
         '"override:",' + ''.join('"Y",' if ((CONTROL_MASK | UPGRADE_MASK) >> t) & 1 else '"",' for t in range(9)),
         '"Receiver adjustment:",' + num(RECEIVER_ADJUSTMENT),
         '"Steady emissions","Throttle Normal"']
lines += block(steady)
lines += ['',
          '"Geometry factor",' + num(GEOMETRY_FACTOR), '"Accelerating traffic:"', name_row(),
          value_row('control speeds:', control_speed), value_row('upgrade speeds:', upgrade_speed),
          '"Accelerating emissions"']
lines += block(accelerating)
lines += ['']
for h, head in enumerate(['"Attenuation Matrix","tire",', '"","engine",', '"","stack",']):
    lines.append(head + ''.join(num(attenuation(h, i)) + ',' for i in range(24)))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, 'emit.csv'), 'w', newline='\n') as f:
    f.write('\n'.join(lines) + '\n')

print('// total, reference band, then by vehicle type 0 to 8')
print('constexpr double kTotal = %.17g;' % total)
print('constexpr double kReferenceBandEnergy = %.17g;' % reference_band)
print('constexpr double kByType[9] = {%s};' % ', '.join('%.17g' % v for v in by_type))
print('// steady lower band 13 of autos, upper band 6 of medium trucks; accelerating upper band 6 of heavy trucks')
print('constexpr double kAutosTire1k = %.17g;' % steady[0][0][13])
print('constexpr double kMTrucksEngine200 = %.17g;' % steady[1][1][6])
print('constexpr double kHTrucksAccelStack200 = %.17g;' % accelerating[2][1][6])
print('constexpr double kControlSpeedAutos = %.9g;' % control_speed[0])
print('constexpr double kUpgradeSpeedHTrucks = %.9g;' % upgrade_speed[2])
