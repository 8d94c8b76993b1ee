#!/usr/bin/env python3
"""Makes SDL's audio resampler build its filter tables at first use in the browser build.

SDL ships the two tables (2561 floats each) as numbers in a header, about 20 KB of the page once
compressed, for they are nearly noise to gzip. SDL's own generator (build-scripts/) makes them
instead; where the browser's maths rounds a value otherwise than the machine that wrote the
header, the header's value is put back from a short list, so the tables are the header's, bit for
bit. The list is found here by running the generator under emscripten and node.

    web/resampler-filter.py SDL_SOURCE_FOLDER
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

src = sys.argv[1]
header = os.path.join(src, 'src/audio/SDL_audio_resampler_filter.h')
cvt = os.path.join(src, 'src/audio/SDL_audiocvt.c')
text = open(header).read()


def table(name):
    body = re.search(r'static const float %s\[RESAMPLER_FILTER_SIZE\] = \{(.*?)\};' % name, text,
                     re.S).group(1)
    return [struct.unpack('<I', struct.pack('<f', float(v.strip().rstrip('f'))))[0]
            for v in body.split(',') if v.strip()]


filt, diff = table('ResamplerFilter'), table('ResamplerFilterDifference')
macros = ''.join(line + '\n' for line in text.splitlines() if line.startswith('#define RESAMPLER_'))
assert len(filt) == len(diff) and macros.count('#define') == 4

# SDL's generator (build-scripts/gen_audio_resampler_filter.c), each value then rounded to the
# nine places the header holds it to.
generator = r'''
#include <math.h>
#include <string.h>

static float ResamplerFilter[RESAMPLER_FILTER_SIZE];
static float ResamplerFilterDifference[RESAMPLER_FILTER_SIZE];

/* The series of SDL's generator, each term from the last instead of from two powers, and the
   values rounded to nine places without going through text: a few last bits differ from the
   header's, and those are put back (below). */
static double ResamplerBessel(const double x)
{
    const double xdiv2 = x / 2.0;
    double i0 = 1.0f;
    double term = 1.0;
    int i = 1;
    while (1) {
        double diff;
        term = term * xdiv2 / (double) i;
        diff = term * term;
        if (diff < 1.0e-21f) {
            break;
        }
        i0 += diff;
        i++;
    }
    return i0;
}

static float ResamplerRounded(const float v)
{
    return (float) (nearbyint((double) v * 1e9) / 1e9);
}

static void ResamplerGenerate(void)
{
    float *table = ResamplerFilter;
    float *diffs = ResamplerFilterDifference;
    const int tablelen = RESAMPLER_FILTER_SIZE;
    const int lenm1 = tablelen - 1;
    const int lenm1div2 = lenm1 / 2;
    const double beta = 0.1102 * (80.0 - 8.7);
    const double bessel_beta = ResamplerBessel(beta);
    int i;
    table[0] = 1.0f;
    for (i = 1; i < tablelen; i++) {
        const double kaiser = ResamplerBessel(beta * sqrt(1.0 - pow(((i - lenm1) / 2.0) / lenm1div2, 2.0))) / bessel_beta;
        table[tablelen - i] = (float) kaiser;
    }
    for (i = 1; i < tablelen; i++) {
        const float x = (((float) i) / ((float) RESAMPLER_SAMPLES_PER_ZERO_CROSSING)) * ((float) M_PI);
        table[i] *= sinf(x) / x;
        diffs[i - 1] = table[i] - table[i - 1];
    }
    diffs[lenm1] = 0.0f;
    for (i = 0; i < tablelen; i++) {
        table[i] = ResamplerRounded(table[i]);
        diffs[i] = ResamplerRounded(diffs[i]);
    }
}
'''

with tempfile.TemporaryDirectory() as work:
    probe = os.path.join(work, 'probe.c')
    with open(probe, 'w') as f:
        f.write('#include <stdio.h>\n' + macros + generator + r'''
int main(void)
{
    int i;
    unsigned bits;
    ResamplerGenerate();
    for (i = 0; i < RESAMPLER_FILTER_SIZE; i++) {
        memcpy(&bits, &ResamplerFilter[i], 4);
        printf("%u ", bits);
        memcpy(&bits, &ResamplerFilterDifference[i], 4);
        printf("%u\n", bits);
    }
    return 0;
}
''')
    # Built as SDL is (web/deps.sh), so that its maths rounds as SDL's will.
    js = os.path.join(work, 'probe.js')
    subprocess.run(['emcc', '-Oz', '-DNDEBUG', '-flto', probe, '-o', js, '-sSINGLE_FILE=1',
                    '-sENVIRONMENT=node'], check=True)
    out = subprocess.run(['node', js], check=True, capture_output=True, text=True).stdout
made = [tuple(int(v) for v in line.split()) for line in out.splitlines()]
assert len(made) == len(filt)

fixes = []  # (index, bits): an index past the size is the differences' table
for i, (f, d) in enumerate(made):
    if f != filt[i]:
        fixes.append((i, filt[i]))
    if d != diff[i]:
        fixes.append((len(filt) + i, diff[i]))

fix_list = ''.join('    { %d, 0x%08xu },\n' % fix for fix in fixes) or '    { -1, 0 },\n'
with open(header, 'w') as f:
    f.write('/* Made by volley-run\'s web/resampler-filter.py from SDL\'s own header. */\n\n')
    f.write(macros + generator + r'''
static const struct { int index; Uint32 bits; } ResamplerFixes[] = {
''' + fix_list + r'''};

/* Returns 0, so that it can run among a function's declarations. */
static int PrepareResamplerFilter(void)
{
    static int prepared = 0;
    size_t i;
    if (prepared) {
        return 0;
    }
    prepared = 1;
    ResamplerGenerate();
    for (i = 0; i < SDL_arraysize(ResamplerFixes); i++) {
        const int index = ResamplerFixes[i].index;
        float *to;
        if (index < 0) {
            continue;
        }
        to = index < RESAMPLER_FILTER_SIZE ? &ResamplerFilter[index]
                                           : &ResamplerFilterDifference[index - RESAMPLER_FILTER_SIZE];
        memcpy(to, &ResamplerFixes[i].bits, sizeof(*to));
    }
    return 0;
}
''')

code = open(cvt).read()
anchor = '    const int paddinglen = ResamplerPadding(inrate, outrate);\n'
assert code.count(anchor) == 1
code = code.replace(anchor, '    const int prepared = PrepareResamplerFilter();\n' + anchor, 1)
# The first use of the tables is in that function; nothing else reads them.
assert code.count('ResamplerFilter[') == 2 and code.count('ResamplerFilterDifference[') == 2
code = code.replace('    const int paddinglen = ResamplerPadding(inrate, outrate);\n',
                    '    const int paddinglen = ResamplerPadding(inrate, outrate) + prepared;\n', 1)
open(cvt, 'w').write(code)
print('resampler filter: made at first use, %d values put back from the header' % len(fixes))
