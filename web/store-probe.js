// Run in the game's page once the game ended (web/drive.js, VR_PROBE): waits for the progress
// folder's copies to lasting storage, then returns what IndexedDB holds of it, as JSON
// {path: text}. With "damage" it then spoils the stored progress file, as a broken write or a
// meddling hand could, so that the next visit meets a damaged file.
async function (mode) {
  const folder = '/libsdl/VolleyRun';
  const idle = async () => {
    while (!Module.vrStoreIdle()) await new Promise((r) => setTimeout(r, 20));
  };
  await idle();
  const stored = await new Promise((resolve, reject) => {
    const open = indexedDB.open(folder);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const out = {};
      const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = (e) => {
        const c = e.target.result;
        if (!c) {
          db.close();
          resolve(out);
          return;
        }
        if (c.value.contents) out[c.key] = new TextDecoder().decode(c.value.contents);
        c.continue();
      };
    };
  });
  // Straight into the stored copy: the page's script keeps its file system to itself.
  if (mode === 'damage') {
    await new Promise((resolve, reject) => {
      const open = indexedDB.open(folder);
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction(['FILE_DATA'], 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        const key = folder + '/progress.json';
        const get = files.get(key);
        get.onsuccess = () => {
          if (!get.result) return reject(new Error('no stored ' + key));
          const entry = get.result;
          entry.contents = new TextEncoder().encode('not a progress file');
          files.put(entry, key);
        };
        tx.oncomplete = () => {
          db.close();
          resolve();
        };
        tx.onerror = () => reject(tx.error);
      };
    });
  }
  return JSON.stringify(stored);
}
