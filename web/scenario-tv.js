// A TV box driven by its remote, keys only: Back on the title asks QUIT?, the centre key (Enter
// without a DOM code) starts a run, closes the ad and jumps; Back pauses and goes back out of
// the pause menu; Menu pauses. The canvas fills the 1920x1080 page.
'use strict';
const shots = process.env.VR_SHOTS || '/work/shots/web';
const events = (page, mark, pattern) => page.since(mark, pattern).map((l) => JSON.parse(l));

module.exports = async (page) => {
  const expect = (ok, what) => { if (!ok) throw new Error(what); };
  const centre = () => page.key('Enter', '', 13);
  const back = () => page.key('BrowserBack', 'BrowserBack', 166);
  await page.waitFor(/^volley-run: first frame/, 'first frame', 120);
  await page.sleep(1500);
  const shape = await page.evaluate('[canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height, Module.vrDevice]');
  page.log(`tv canvas ${JSON.stringify(shape)}`);
  expect(shape[0] === 1920 && shape[1] === 1080 && shape[4] === 'tv', `the canvas is not the TV's page: ${shape}`);
  expect(Math.abs(shape[2] / shape[3] - 16 / 9) < 0.01, 'the drawing buffer is not 16:9');

  let mark = page.mark();
  await back();
  await page.waitFor(/"operation":"AskQuit"/, 'QUIT? after Back on the title', 10);
  await page.shot(`${shots}/tv-quit.png`);
  await centre();  // NO
  await page.waitFor(/"operation":"CloseQuestion"/, 'the question closed by the centre key', 10);
  await page.sleep(500);
  await centre();  // START
  await page.waitFor(/"ev":"scene_loaded","name":"SampleScene"/, 'the run after the centre key', 30);
  await page.sleep(1500);
  // The start of a run may show the house ad, closed with the centre key.
  if (page.since(mark, /"ev":"ad_show"/).length) {
    await centre();
    await page.waitFor(/"ev":"ad_closed"/, 'the ad closed by the centre key', 10);
  }
  await page.sleep(2500);
  await page.shot(`${shots}/tv-run.png`);
  // A jump: the runner's height rises within a second of the centre key.
  const height = (ev) => { const w = ev.watch && ev.watch.PlayerScriptPlatformer; return w && w[0] ? w[0].pos[1] : undefined; };
  mark = page.mark();
  await page.sleep(300);
  const before = events(page, mark, /"ev":"frame"/).map(height).filter((y) => y !== undefined);
  mark = page.mark();
  await centre();
  await page.sleep(900);
  const after = events(page, mark, /"ev":"frame"/).map(height).filter((y) => y !== undefined);
  expect(before.length && after.length, 'no runner positions in the trace');
  page.log(`tv jump: height ${Math.max(...before).toFixed(2)} -> ${Math.max(...after).toFixed(2)}`);
  expect(Math.max(...after) > Math.max(...before) + 0.5, 'the centre key did not jump');

  await back();
  await page.waitFor(/"ev":"pause"/, 'a pause after Back in the run', 10);
  await page.sleep(800);
  await page.shot(`${shots}/tv-pause.png`);
  await back();
  await page.waitFor(/"operation":"ResumeGame"/, 'the pause menu left by Back', 10);
  await page.waitFor(/"ev":"resume"/, 'the run resumed after its count', 10);
  await page.sleep(500);
  await page.key('ContextMenu', 'ContextMenu', 93);
  await page.waitFor(/"ev":"pause"/, 'a pause after Menu', 10);
  const url = await page.evaluate('location.href');
  expect(url === page.url, `the page left: ${url}`);
};
