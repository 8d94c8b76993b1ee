// An Android phone held upright, touch only: START, the ad's Close, the how-to-play card, the
// stick steering and pulled down to throw, JUMP, II and RESUME; then turned sideways. The
// canvas fills the page at the phone's shape, its drawing buffer the CSS size times the pixel
// ratio capped at about a million pixels, and the game takes the portrait layout.
'use strict';
const shots = process.env.VR_SHOTS || '/work/shots/web';

module.exports = async (page) => {
  const expect = (ok, what) => { if (!ok) throw new Error(what); };
  const checkCanvas = async (what) => {
    const c = await page.evaluate('[canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height, innerWidth, innerHeight, devicePixelRatio]');
    page.log(`${what} canvas css ${c[0]}x${c[1]} buffer ${c[2]}x${c[3]} page ${c[4]}x${c[5]} ratio ${c[6]}`);
    expect(c[0] === c[4] && c[1] === c[5], `${what}: the canvas does not fill the page`);
    const scale = Math.min(c[6], Math.sqrt(1e6 / (c[0] * c[1])));
    expect(Math.abs(c[2] - Math.floor(c[0] * scale)) <= 1 && Math.abs(c[3] - Math.floor(c[1] * scale)) <= 1,
      `${what}: the drawing buffer is not the CSS size times the capped ratio`);
    expect(c[2] * c[3] <= 1.01e6, `${what}: more than a million pixels drawn`);
    return c;
  };
  await page.waitFor(/^volley-run: first frame/, 'first frame', 120);
  await page.sleep(1500);
  const c = await checkCanvas('portrait');
  expect(c[2] / c[3] < 1.5, 'the game does not see a portrait screen');
  await page.tap(0.718, 0.849);  // START, the lowest but one of the portrait title's column
  await page.waitFor(/"ev":"scene_loaded","name":"SampleScene"/, 'the run after START', 30);
  await page.sleep(1500);
  await page.tap(0.5, 0.926);  // the ad's Close
  await page.waitFor(/"ev":"ad_closed","by":"pointer"/, 'the ad closed by a touch', 10);
  await page.sleep(1500);
  await page.shot(`${shots}/phone-portrait-card.png`);
  await page.tap(0.5, 0.58);  // the how-to-play card: tap to go on
  await page.sleep(800);
  const mark = page.mark();
  await page.swipe(0.193, 0.913, 0.26, 0.913, 400);  // steer right
  await page.swipe(0.193, 0.913, 0.193, 0.98, 300);  // pull the stick down: throw
  await page.tap(0.843, 0.913);  // JUMP
  await page.sleep(600);
  await page.shot(`${shots}/phone-portrait-run.png`);
  const frames = page.since(mark, /"ev":"frame"/).map((l) => JSON.parse(l))
    .map((e) => e.watch && e.watch.PlayerScriptPlatformer && e.watch.PlayerScriptPlatformer[0])
    .filter(Boolean).map((w) => w.pos);
  expect(frames.length > 0, 'no runner positions');
  const xs = frames.map((p) => p[0]), ys = frames.map((p) => p[1]);
  page.log(`phone steer x ${Math.min(...xs).toFixed(2)}..${Math.max(...xs).toFixed(2)}, height up to ${Math.max(...ys).toFixed(2)}`);
  expect(Math.max(...xs) - Math.min(...xs) > 0.3, 'the stick did not steer');
  expect(Math.max(...ys) > ys[0] + 0.5, 'JUMP did not jump');
  expect(page.since(mark, /"operation":"(Shoot|Throw|Fire)/i).length > 0 || page.since(mark, /"template":"[^"]*(Volley|Ball|Bullet)/i).length > 0,
    'the stick pulled down threw nothing');
  await page.tap(0.902, 0.173);  // II
  await page.waitFor(/"ev":"pause"/, 'a pause after II', 10);
  await page.sleep(800);
  await page.shot(`${shots}/phone-portrait-pause.png`);
  await page.tap(0.5, Number(process.env.VR_RESUME_Y || 0.429));  // RESUME
  await page.waitFor(/"operation":"ResumeGame"/, 'RESUME by a touch', 10);
  await page.waitFor(/"ev":"resume"/, 'the run resumed after its count', 10);
  // Turned sideways: the canvas follows, the game sees the landscape shape.
  await page.send('Emulation.setDeviceMetricsOverride', { width: 915, height: 412, deviceScaleFactor: 2.625,
    mobile: true, screenWidth: 915, screenHeight: 412, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
  await page.sleep(1500);
  const l = await checkCanvas('landscape');
  expect(l[2] / l[3] > 1.5, 'the game does not see a landscape screen');
  await page.shot(`${shots}/phone-landscape-run.png`);
};
