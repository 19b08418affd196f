#!/usr/bin/env python3
"""Reference values for the emission and speed tests, computed from the model's formulas and tables
written out here on their own (not read from the program), in plain double precision.

Run: python3 emission_reference.py  -- prints the C++ constants that the tests embed.
"""
import math

TYPES = ['Autos', 'Medium Trucks', 'Heavy Trucks', 'Buses', 'Motorcycles']
PAVEMENTS = ['Average', 'DGAC', 'OGAC', 'PCC']

COEF = {
    ('Autos', 'Average'): ((41.74087, 1.148546, 50.128316), (41.74087, 1.148546, 67.0)),
    ('Autos', 'DGAC'): ((41.74087, 0.494698, 50.128316), (41.74087, 0.494698, 67.0)),
    ('Autos', 'OGAC'): ((41.74087, -1.065026, 50.128316), (41.74087, -1.065026, 67.0)),
    ('Autos', 'PCC'): ((41.74087, 3.520004, 50.128316), (41.74087, 3.520004, 67.0)),
    ('Medium Trucks', 'Average'): ((33.918713, 20.591046, 68.002978), (33.918713, 20.591046, 74.0)),
    ('Medium Trucks', 'DGAC'): ((33.918713, 19.903775, 68.002978), (33.918713, 19.903775, 74.0)),
    ('Medium Trucks', 'OGAC'): ((33.918713, 19.345214, 68.002978), (33.918713, 19.345214, 74.0)),
    ('Medium Trucks', 'PCC'): ((33.918713, 22.141611, 68.002978), (33.918713, 22.141611, 74.0)),
    ('Heavy Trucks', 'Average'): ((35.87985, 21.019665, 74.298135), (35.87985, 21.019665, 80.0)),
    ('Heavy Trucks', 'DGAC'): ((35.87985, 20.358498, 74.298135), (35.87985, 20.358498, 80.0)),
    ('Heavy Trucks', 'OGAC'): ((35.87985, 19.107151, 74.298135), (35.87985, 19.107151, 80.0)),
    ('Heavy Trucks', 'PCC'): ((35.87985, 21.822818, 74.298135), (35.87985, 21.822818, 80.0)),
    ('Buses', 'Average'): ((23.47953, 38.006238, 68.002978), (23.47953, 38.006239, 74.0)),
    ('Buses', 'DGAC'): ((23.47953, 37.318967, 68.002978), (23.47953, 37.318967, 74.0)),
    ('Buses', 'OGAC'): ((23.47953, 36.760406, 68.002978), (23.47953, 36.760406, 74.0)),
    ('Buses', 'PCC'): ((23.47953, 39.556803, 68.002978), (23.47953, 39.556803, 74.0)),
    ('Motorcycles', 'Average'): ((41.022542, 10.013879, 56.086099), (41.022542, 10.013879, 67.0)),
    ('Motorcycles', 'DGAC'): ((41.022542, 10.013879, 56.086099), (41.022542, 10.013879, 67.0)),
    ('Motorcycles', 'OGAC'): ((41.022542, 10.013879, 56.086099), (41.022542, 10.013879, 67.0)),
    ('Motorcycles', 'PCC'): ((41.022542, 10.013879, 56.086099), (41.022542, 10.013879, 67.0)),
}
SPECTRAL = {
    'S1': [-7516.580054, -9.7623, 16460.1, 11.65932, -14823.9, -1.233347, 7009.474786, -4.327918, -1835.189815, 2.579086, 252.418543, -0.573822, -14.268316, 0.045682],
    'S2': [-7313.985627, -19.697019, 16009.5, 34.363901, -14414.4, -22.462943, 6814.317463, 6.093141, -1783.723974, -0.252834, 245.299562, -0.170266, -13.86487, 0.022131],
    'S3': [-9549.987851, -146.173482, 21064.0, 340.622686, -19060.8, -324.802942, 9032.990872, 161.886578, -2363.810485, -44.454426, 324.077238, 6.378783, -18.21167, -0.373971],
    'S4': [-2027.8376, -70.674562, 3728.329033, 155.109567, -2768.001364, -138.780925, 1030.541403, 64.525774, -195.32456, -16.430316, 16.418899, 2.17435, -0.339616, -0.117021],
    'S5': [-1238.353632, -68.218944, 2532.436947, 151.781493, -2124.165806, -140.388413, 919.784302, 68.545463, -215.745405, -18.551234, 25.909788, 2.634001, -1.244253, -0.153272],
    'S6': [-8997.974274, 96.301703, 19015.4, -196.241744, -16587.0, 162.56952, 7627.874332, -70.394575, -1950.412341, 16.876826, 263.093464, -2.132793, -14.645109, 0.111404],
    'S7': [-230.440015, -82.783198, 172.725033, 186.80143, 131.655819, -174.718246, -207.664798, 86.12481, 95.139145, -23.513441, -18.96669, 3.366475, 1.407549, -0.197472],
    'S8': [-234.711357, -103.147894, 162.036132, 244.033651, 133.970948, -237.867685, -196.613672, 121.527971, 87.517298, -34.222359, -17.12562, 5.031804, 1.253128, -0.301914],
    'S9': [-139.27717, -132.207111, 97.357937, 296.574807, 65.350117, -273.981431, -104.555273, 132.85439, 47.637332, -35.600554, -9.424641, 4.997542, 0.689877, -0.287335],
    'S10': [1468.440649, -235.319117, -3852.393214, 537.981518, 3886.430673, -502.160068, -1986.858782, 244.714955, 549.002247, -65.686556, -78.239429, 9.217734, 4.509121, -0.529106],
    'S11': [-6864.586846, -94.379848, 14368.7, 226.701375, -12459.2, -220.015419, 5710.525999, 110.518825, -1458.340416, -30.365892, 196.811136, 4.33716, -10.977676, -0.252197],
    'S12': [-290.277032, -196.828915, 156.854882, 450.144699, 151.082001, -420.250062, -168.033708, 204.806845, 60.772941, -54.968445, -9.681901, 7.711617, 0.570105, -0.442469],
    'S13': [-6864.586846, -94.379848, 14368.7, 226.701375, -12459.2, -220.015419, 5710.525999, 110.518825, -1458.340416, -30.365892, 196.811136, 4.337165, -10.977676, -0.252197],
    'S14': [-258.941348, -255.205946, 135.514216, 587.489921, 132.973712, -552.824216, -151.366531, 272.102657, 57.66924, -73.912732, -9.928293, 10.514055, 0.649271, -0.612569],
    'S15': [87.378338, -224.132311, -497.410428, 509.705253, 579.584033, -473.326603, -298.568996, 229.5809, 78.021585, -61.374037, -10.058424, 8.58403, 0.498685, -0.49149],
    'S16': [4621.365424, -123.140566, -11601.5, 284.796174, 11535.3, -267.623062, -5896.461017, 130.822488, 1645.797051, -35.139019, -238.929963, 4.927783, 14.139828, -0.2825557],
    'S17': [7546.65902, -8.870177, -17396.0, 7.899209, 16181.8, 2.526152, -7828.632535, -5.314462, 2085.468458, 2.344913, -290.816544, -0.435913, 16.614043, 0.03005],
}
SPECTRAL_USE = {
    ('Autos', 'Average'): ('S1', 'S1'),
    ('Autos', 'DGAC'): ('S2', 'S2'),
    ('Autos', 'OGAC'): ('S3', 'S3'),
    ('Autos', 'PCC'): ('S4', 'S4'),
    ('Medium Trucks', 'Average'): ('S5', 'S6'),
    ('Medium Trucks', 'DGAC'): ('S7', 'S6'),
    ('Medium Trucks', 'OGAC'): ('S8', 'S6'),
    ('Medium Trucks', 'PCC'): ('S9', 'S6'),
    ('Heavy Trucks', 'Average'): ('S10', 'S11'),
    ('Heavy Trucks', 'DGAC'): ('S12', 'S13'),
    ('Heavy Trucks', 'OGAC'): ('S14', 'S13'),
    ('Heavy Trucks', 'PCC'): ('S15', 'S13'),
    ('Buses', 'Average'): ('S16', 'S16'),
    ('Buses', 'DGAC'): ('S16', 'S16'),
    ('Buses', 'OGAC'): ('S16', 'S16'),
    ('Buses', 'PCC'): ('S16', 'S16'),
    ('Motorcycles', 'Average'): ('S17', 'S17'),
    ('Motorcycles', 'DGAC'): ('S17', 'S17'),
    ('Motorcycles', 'OGAC'): ('S17', 'S17'),
    ('Motorcycles', 'PCC'): ('S17', 'S17'),
}
SPLIT = {
    'Autos': ((0.373239, 0.976378, -13.195596, 39.491299, -2.583128), (0.373239, 0.976378, -13.195596, 39.491299, -2.583128)),
    'Medium Trucks': ((0.566933, 0.93352, -25.497631, 80.239979, -0.234435), (0.579261, 0.871354, -177.249214, 558.980283, -0.026532)),
    'Heavy Trucks': ((0.594848, 0.643327, -36.503587, 102.627995, -132.679357), (0.577394, 0.609787, -309.046731, 890.880597, -8519.429646)),
    'Buses': ((0.563097, 0.928086, -31.517739, 99.099777, -0.263459), (0.579261, 0.871354, -177.249214, 558.980283, -0.026532)),
    'Motorcycles': ((0.391352, 0.978407, -19.278172, 60.404841, -0.614295), (0.391352, 0.978407, -19.278172, 60.404841, -0.614295)),
}
BANDS = [
    (50, 0.3, 0.3, 0.32),
    (63, 0.31, 0.3, 0.35),
    (80, 0.32, 0.32, 0.41),
    (100, 0.34, 0.34, 0.51),
    (125, 0.35, 0.37, 0.76),
    (160, 0.38, 0.44, 1.66),
    (200, 0.41, 0.55, 6.46),
    (250, 0.44, 0.81, 4.79),
    (315, 0.47, 1.55, 0.95),
    (400, 0.5, 5.37, 0.41),
    (500, 0.54, 4.47, 0.41),
    (630, 0.56, 1.02, 1.0),
    (800, 0.56, 1.0, 1.0),
    (1000, 0.54, 1.0, 1.0),
    (1250, 0.49, 1.0, 1.0),
    (1600, 0.42, 1.0, 1.0),
    (2000, 0.35, 1.0, 1.0),
    (2500, 0.3, 1.0, 1.0),
    (3150, 0.25, 1.0, 1.0),
    (4000, 0.22, 1.0, 1.0),
    (5000, 0.21, 1.0, 1.0),
    (6300, 0.21, 1.0, 1.0),
    (8000, 0.26, 1.0, 1.0),
    (10000, 0.36, 1.0, 1.0),
]

ACCELERATION = {  # a1, b1, a2, b2, n
    0: (130.278, 0.119, 3950.05, 0.208, 0.482),
    1: (69.427, 0.16, 1737.23, 0.281, 0.5),
    2: (64.427, 0.16, 1737.23, 0.281, 0.5),
    3: (69.427, 0.16, 1737.23, 0.281, 0.5),
    4: (130.278, 0.119, 3950.05, 0.208, 0.482),
}
DECELERATION = (64.606, 0.196, 3996.8479, 0.121, 1.268, 75.0)


def level(abc, s):
    a, b, c = abc
    return 10.0 * math.log10(s ** (a / 10.0) * 10.0 ** (b / 10.0) + 10.0 ** (c / 10.0))


def spectral(row, s, f):
    x = math.log10(f)
    return sum((row[2 * i] + row[2 * i + 1] * s) * x ** i for i in range(7))


def split(lmnpq, f):
    l, m, n, p, q = lmnpq
    return l + (1.0 - l - m) * (math.exp(n * math.log10(f) + p) + 1.0) ** q


def rows(t, p, mode):
    name = TYPES[t]
    abc = COEF[(name, PAVEMENTS[p])][mode]
    spectrum = SPECTRAL[SPECTRAL_USE[(name, PAVEMENTS[p])][mode]]
    return abc, spectrum, SPLIT[name][mode]


def accel(t, g, d, c):
    a1, b1, a2, b2, n = ACCELERATION[t]
    vmax = a1 * math.exp(-b1 * g)
    if c >= vmax:
        return c
    k = a2 * math.exp(-b2 * g)
    x0 = k * math.log(vmax / (vmax - c)) ** (1.0 / n)
    return vmax * (1.0 - math.exp(-((x0 + d) / k) ** n))


def decel(g, d, c):
    a1, b1, a2, b2, n, ve = DECELERATION
    vlim = a1 * math.exp(-b1 * g)
    if c <= vlim or vlim >= ve:
        return c
    k = a2 * math.exp(-b2 * g)
    c = min(c, ve)  # a start above the entry speed enters at the entry speed
    x0 = k * math.log((ve - vlim) / (c - vlim)) ** (1.0 / n)
    return vlim + (ve - vlim) * math.exp(-((x0 + d) / k) ** n)


def curve(t, g, d, u):
    a1, b1 = DECELERATION[0], DECELERATION[1]
    if a1 * math.exp(-b1 * g) < u:
        return decel(g, d, u)
    return accel(t if t < 5 else t - 5, g, d, u)


def average_segment_speed(t, u, g, length, cruise):
    return (u + min(curve(t, g, length, u), cruise)) / 2.0


def main():
    print('// {type, pavement, mode, speed, EmissionLevel, SpectralPolynomial at 1000 Hz}')
    for t in range(5):
        for p in range(4):
            for mode in range(2):
                abc, spectrum, _ = rows(t, p, mode)
                for s in (30.0, 50.0, 70.0):
                    print('    {%d, %d, %d, %.1f, %.12f, %.12f},' % (t, p, mode, s, level(abc, s),
                                                                     spectral(spectrum, s, 1000.0)))

    print('// Autos, Average pavement, 60 mph:', '%.12f' % level(COEF[('Autos', 'Average')][0], 60.0))

    print('// Heavy trucks, Average, cruise, 50 mph, scale 1: band level, lower, upper (stack weights)')
    abc, spectrum, spl = rows(2, 0, 0)
    for i, (f, wl, we, ws) in enumerate(BANDS):
        lb = level(abc, 50.0) + spectral(spectrum, 50.0, f)
        e = 10.0 ** (lb / 10.0)
        g = 1.0 / (split(spl, f) + 1.0)
        print('    {%.12f, %.12e, %.12e},' % (lb, wl * e * g, ws * e * (1.0 - g)))

    print('// Autos, DGAC, full throttle, 45 mph, scale 2: lower, upper (engine weights)')
    abc, spectrum, spl = rows(0, 1, 1)
    for i, (f, wl, we, ws) in enumerate(BANDS):
        lb = level(abc, 45.0) + spectral(spectrum, 45.0, f)
        e = 10.0 ** (lb / 10.0) * 2.0
        g = 1.0 / (split(spl, f) + 1.0)
        print('    {%.12e, %.12e},' % (wl * e * g, we * e * (1.0 - g)))

    # Free-field energy at 1000 Hz of a segment 0,0,0 - 400,300,20 (4 % grade), Average pavement.
    def term(t, p, mode, vc, s):
        abc, spectrum, _ = rows(t, p, mode)
        return vc / s * 0.0296 * 10.0 ** ((level(abc, s) + spectral(spectrum, s, 1000.0)) / 10.0)

    plain = term(0, 0, 0, 1000.0, 60.0) + term(2, 0, 0, 100.0, 55.0)
    print('// Free energy, autos 1000 @ 60 + heavy trucks 100 @ 55, no override: %.9e' % plain)
    # Autos under control (60 % affected), override from 0 mph; heavy trucks on the upgrade from 55 mph.
    grade = 20.0 * 100.0 / 500.0
    length = math.sqrt(500.0 ** 2 + 20.0 ** 2)
    cruise_autos = term(0, 0, 0, 1000.0 * 40 / 100, 60.0)
    s_autos = average_segment_speed(0, 0.0, grade, length, 60.0)
    s_trucks = average_segment_speed(2, 55.0, grade, length, 55.0)
    acc = term(0, 0, 1, 1000.0 * 60 / 100, s_autos) + term(2, 0, 1, 100.0, s_trucks)
    print('// Free energy with overrides: %.9e (autos %.9f mph, trucks %.9f mph)' % (cruise_autos + acc, s_autos,
                                                                                   s_trucks))
    # User vehicle slot 5 based on medium trucks with its own A, B, C; Ldn descriptor, OGAC pavement.
    abc = (30.0, 25.0, 65.0)
    _, spectrum, _ = rows(1, 2, 0)
    v = (60 + 10 * 10) * 12000 / 2400
    e = v / 50.0 * 0.0296 * 10.0 ** ((level(abc, 50.0) + spectral(spectrum, 50.0, 1000.0)) / 10.0)
    print('// Free energy, user vehicle on medium trucks, Ldn 60/10 of 12000 @ 50 on OGAC: %.9e' % e)

    # Geometry factor.
    r1 = math.hypot(150.0, 0.5)
    r2 = math.hypot(50.0, 0.5)
    print('// Near-line factor: %.9f' % (abs(int(r2 - r1)) / (r2 * r1) * 15.9))
    psi = 2.0 * math.atan(50.0 / 50.0)
    print('// Broadside factor, 100 ft segment at 50 ft: %.9f' % (psi / 3.1415926 * 50.0 / 50.0))
    psi = math.atan(100.0 / 30.0) - math.atan(20.0 / 30.0)
    print('// Oblique factor, 0..80 of 0..100 seen from (100, 30): %.9f' % (psi / 3.1415926 * 50.0 / 30.0))

    # Parallel-barrier source: heavy trucks 200 @ 50 and autos 1000 @ 60, cruise, PCC pavement.
    lower = engine = stack = 0.0
    for t, v, s in ((2, 200.0, 50.0), (0, 1000.0, 60.0)):
        abc, _, spl = rows(t, 3, 0)
        a, b, c = abc
        e = v / s * (s ** (a / 10.0) * 10.0 ** (b / 10.0) + 10.0 ** (c / 10.0))
        share = 1.0 / (split(spl, 500.0) + 1.0)
        lower += e * share
        if t == 2:
            stack += e * (1.0 - share)
        else:
            engine += e * (1.0 - share)
    print('// Parallel source: lower %.9f engine %.9f stack %.9f' % tuple(10.0 * math.log10(x)
                                                                         for x in (lower, engine, stack)))

    # Speeds.
    print('// Autos from 0 on level after 1000 ft: %.9f' % accel(0, 0.0, 1000.0, 0.0))
    print('// Heavy trucks from 20 on 3 %% after 800 ft: %.9f' % accel(2, 3.0, 800.0, 20.0))
    print('// Deceleration from 60 on 4 %% after 2000 ft: %.9f' % decel(4.0, 2000.0, 60.0))
    print('// Deceleration from 80 (above the entry speed) on 4 %% after 2000 ft: %.9f' % decel(4.0, 2000.0, 80.0))
    print('// Crawl speed on 4 %%: %.9f' % (DECELERATION[0] * math.exp(-DECELERATION[1] * 4.0)))
    seq, v = [], 0.0
    while v < 50.0:
        seq.append(v)
        v = accel(0, 0.0, 200.0, v)
    print('// Autos from a stop, cruise 50, 200 ft level segments, override start speeds:',
          ', '.join('%.6f' % x for x in seq))
    print('// Elemental average, autos from 0, 500 ft, fractions 0.2..0.6, cruise 60: %.9f' %
          ((min(curve(0, 0.0, 100.0, 0.0), 60.0) + min(curve(0, 0.0, 300.0, 0.0), 60.0)) / 2.0))


if __name__ == '__main__':
    main()
