// The OData assistant page: reads a service's $metadata (OData V2, V3 and V4), lists its entity
// sets, singletons, function imports and actions (the bound ones under the entity set they are
// bound to), lets the user pick columns, navigation properties to read along, keys and options,
// previews data with $top, and asks the editor to write the script code. A Load's answer counts
// only while no later Load has started; the code names the service the list was loaded from.
"use strict";

// ---- texts, in the editor's ten languages --------------------------------------------
const LANGS = ["en", "de", "fr", "pt", "ja", "es", "zh_cn", "zh_tw", "ko", "it"];
const TEXTS = {
  service: ["Service", "Service", "Service", "Serviço", "サービス", "Servicio", "服务", "服務", "서비스", "Servizio"],
  auth_none: ["No sign-on", "Ohne Anmeldung", "Sans connexion", "Sem login", "サインオンなし", "Sin inicio de sesión", "不登录", "不登入", "로그인 없음", "Senza accesso"],
  auth_basic: ["User and password", "Benutzer und Kennwort", "Utilisateur et mot de passe", "Usuário e senha", "ユーザーとパスワード", "Usuario y contraseña", "用户和密码", "使用者和密碼", "사용자 및 암호", "Utente e password"],
  auth_sso: ["Single sign-on", "Single Sign-on", "Authentification unique", "Logon único", "シングル サインオン", "Inicio de sesión único", "单点登录", "單一登入", "Single Sign-On", "Single sign-on"],
  tls_ignore: ["Ignore certificate errors", "Zertifikatfehler ignorieren", "Ignorer les erreurs de certificat", "Ignorar erros de certificado", "証明書エラーを無視", "Ignorar errores de certificado", "忽略证书错误", "忽略憑證錯誤", "인증서 오류 무시", "Ignora errori di certificato"],
  load: ["Load", "Laden", "Charger", "Carregar", "読み込み", "Cargar", "加载", "載入", "불러오기", "Carica"],
  clear_cache: ["Clear cache", "Cache leeren", "Vider le cache", "Limpar cache", "キャッシュを消去", "Vaciar caché", "清除缓存", "清除快取", "캐시 지우기", "Svuota cache"],
  user: ["User", "Benutzer", "Utilisateur", "Usuário", "ユーザー", "Usuario", "用户", "使用者", "사용자", "Utente"],
  password: ["Password", "Kennwort", "Mot de passe", "Senha", "パスワード", "Contraseña", "密码", "密碼", "암호", "Password"],
  save: ["Save", "Speichern", "Enregistrer", "Salvar", "保存", "Guardar", "保存", "儲存", "저장", "Salva"],
  forget: ["Forget", "Vergessen", "Oublier", "Esquecer", "削除", "Olvidar", "忘记", "忘記", "삭제", "Dimentica"],
  search: ["Search", "Suchen", "Rechercher", "Pesquisar", "検索", "Buscar", "搜索", "搜尋", "검색", "Cerca"],
  start_hint: ["Enter the address of an OData service and choose Load.", "Adresse eines OData-Service eingeben und Laden wählen.", "Saisissez l'adresse d'un service OData et choisissez Charger.", "Informe o endereço de um serviço OData e escolha Carregar.", "OData サービスのアドレスを入力して［読み込み］を選択します。", "Escriba la dirección de un servicio OData y elija Cargar.", "输入 OData 服务地址并选择“加载”。", "輸入 OData 服務位址並選擇「載入」。", "OData 서비스 주소를 입력하고 불러오기를 선택하세요.", "Inserire l'indirizzo di un servizio OData e scegliere Carica."],
  entity_sets: ["Entity sets", "Entitätsmengen", "Ensembles d'entités", "Conjuntos de entidades", "エンティティ セット", "Conjuntos de entidades", "实体集", "實體集", "엔터티 집합", "Insiemi di entità"],
  functions: ["Functions and actions", "Funktionen und Aktionen", "Fonctions et actions", "Funções e ações", "関数とアクション", "Funciones y acciones", "函数和操作", "函式和動作", "함수 및 작업", "Funzioni e azioni"],
  loading: ["Loading ...", "Wird geladen ...", "Chargement ...", "Carregando ...", "読み込み中 ...", "Cargando ...", "正在加载 ...", "正在載入 ...", "불러오는 중 ...", "Caricamento ..."],
  loaded: ["Metadata loaded", "Metadaten geladen", "Métadonnées chargées", "Metadados carregados", "メタデータを読み込みました", "Metadatos cargados", "已加载元数据", "已載入中繼資料", "메타데이터를 불러왔습니다", "Metadati caricati"],
  err_auth: ["The service refused the sign-on (401). Check user and password or the sign-on mode.", "Der Service hat die Anmeldung abgelehnt (401). Benutzer und Kennwort oder die Anmeldeart prüfen.", "Le service a refusé la connexion (401). Vérifiez l'utilisateur, le mot de passe ou le mode de connexion.", "O serviço recusou o login (401). Verifique usuário e senha ou o modo de login.", "サービスがサインオンを拒否しました (401)。ユーザーとパスワード、またはサインオン方法を確認してください。", "El servicio rechazó el inicio de sesión (401). Compruebe usuario y contraseña o el modo.", "服务拒绝了登录 (401)。请检查用户和密码或登录方式。", "服務拒絕登入 (401)。請檢查使用者和密碼或登入方式。", "서비스가 로그인을 거부했습니다(401). 사용자와 암호 또는 로그인 방식을 확인하세요.", "Il servizio ha rifiutato l'accesso (401). Controllare utente e password o il tipo di accesso."],
  err_notfound: ["Not found (404): check the service address.", "Nicht gefunden (404): Service-Adresse prüfen.", "Introuvable (404) : vérifiez l'adresse du service.", "Não encontrado (404): verifique o endereço do serviço.", "見つかりません (404): サービスのアドレスを確認してください。", "No encontrado (404): compruebe la dirección del servicio.", "未找到 (404)：请检查服务地址。", "找不到 (404)：請檢查服務位址。", "찾을 수 없음(404): 서비스 주소를 확인하세요.", "Non trovato (404): controllare l'indirizzo del servizio."],
  err_tls: ["The server's certificate is not trusted (TLS). Install its certificate, or switch on 'Ignore certificate errors' for a test system.", "Das Zertifikat des Servers ist nicht vertrauenswürdig (TLS). Zertifikat installieren oder für ein Testsystem 'Zertifikatfehler ignorieren' einschalten.", "Le certificat du serveur n'est pas approuvé (TLS). Installez-le, ou activez « Ignorer les erreurs de certificat » pour un système de test.", "O certificado do servidor não é confiável (TLS). Instale-o ou ative 'Ignorar erros de certificado' para um sistema de teste.", "サーバーの証明書が信頼されていません (TLS)。証明書をインストールするか、テスト システムでは［証明書エラーを無視］をオンにしてください。", "El certificado del servidor no es de confianza (TLS). Instálelo o active 'Ignorar errores de certificado' para un sistema de prueba.", "服务器证书不受信任 (TLS)。请安装证书，或对测试系统打开“忽略证书错误”。", "伺服器憑證不受信任 (TLS)。請安裝憑證，或對測試系統開啟「忽略憑證錯誤」。", "서버 인증서를 신뢰할 수 없습니다(TLS). 인증서를 설치하거나 테스트 시스템에서는 '인증서 오류 무시'를 켜세요.", "Il certificato del server non è attendibile (TLS). Installarlo o attivare 'Ignora errori di certificato' per un sistema di test."],
  err_network: ["The service cannot be reached: check the address and the network.", "Der Service ist nicht erreichbar: Adresse und Netzwerk prüfen.", "Le service est injoignable : vérifiez l'adresse et le réseau.", "O serviço não pode ser alcançado: verifique o endereço e a rede.", "サービスに接続できません: アドレスとネットワークを確認してください。", "No se puede acceder al servicio: compruebe la dirección y la red.", "无法访问服务：请检查地址和网络。", "無法連線到服務：請檢查位址和網路。", "서비스에 연결할 수 없습니다. 주소와 네트워크를 확인하세요.", "Il servizio non è raggiungibile: controllare indirizzo e rete."],
  err_timeout: ["The service did not answer in time.", "Der Service hat nicht rechtzeitig geantwortet.", "Le service n'a pas répondu à temps.", "O serviço não respondeu a tempo.", "サービスが時間内に応答しませんでした。", "El servicio no respondió a tiempo.", "服务未及时响应。", "服務未及時回應。", "서비스가 제때 응답하지 않았습니다.", "Il servizio non ha risposto in tempo."],
  err_dns: ["The server name is unknown.", "Der Servername ist unbekannt.", "Le nom du serveur est inconnu.", "O nome do servidor é desconhecido.", "サーバー名が不明です。", "El nombre del servidor es desconocido.", "服务器名称未知。", "伺服器名稱未知。", "서버 이름을 알 수 없습니다.", "Il nome del server è sconosciuto."],
  err_http: ["The service answered with an error", "Der Service hat mit einem Fehler geantwortet", "Le service a répondu par une erreur", "O serviço respondeu com um erro", "サービスがエラーを返しました", "El servicio respondió con un error", "服务返回了错误", "服務傳回錯誤", "서비스가 오류로 응답했습니다", "Il servizio ha risposto con un errore"],
  err_toolarge: ["The answer is too large.", "Die Antwort ist zu groß.", "La réponse est trop volumineuse.", "A resposta é grande demais.", "応答が大きすぎます。", "La respuesta es demasiado grande.", "响应过大。", "回應過大。", "응답이 너무 큽니다.", "La risposta è troppo grande."],
  err_xml: ["The answer is not OData metadata.", "Die Antwort sind keine OData-Metadaten.", "La réponse n'est pas une métadonnée OData.", "A resposta não são metadados OData.", "応答は OData メタデータではありません。", "La respuesta no son metadatos OData.", "响应不是 OData 元数据。", "回應不是 OData 中繼資料。", "응답이 OData 메타데이터가 아닙니다.", "La risposta non sono metadati OData."],
  no_host: ["This page works only inside the Tovix editor (OData assistant).", "Diese Seite funktioniert nur im Tovix-Editor (OData-Assistent).", "Cette page ne fonctionne que dans l'éditeur Tovix (assistant OData).", "Esta página só funciona dentro do editor Tovix (assistente OData).", "このページは Tovix エディター (OData アシスタント) の中でのみ動作します。", "Esta página solo funciona dentro del editor Tovix (asistente OData).", "此页面仅在 Tovix 编辑器（OData 助手）中可用。", "此頁面僅在 Tovix 編輯器（OData 小幫手）中可用。", "이 페이지는 Tovix 편집기(OData 도우미) 안에서만 작동합니다.", "Questa pagina funziona solo nell'editor Tovix (assistente OData)."],
  insert_read: ["Insert read", "Lesen einfügen", "Insérer la lecture", "Inserir leitura", "読み取りを挿入", "Insertar lectura", "插入读取", "插入讀取", "읽기 삽입", "Inserisci lettura"],
  insert_op: ["Insert", "Einfügen", "Insérer", "Inserir", "挿入", "Insertar", "插入", "插入", "삽입", "Inserisci"],
  preview: ["Preview", "Vorschau", "Aperçu", "Visualizar", "プレビュー", "Vista previa", "预览", "預覽", "미리 보기", "Anteprima"],
  inserted: ["Inserted into the script", "In das Skript eingefügt", "Inséré dans le script", "Inserido no script", "スクリプトに挿入しました", "Insertado en el script", "已插入脚本", "已插入指令碼", "스크립트에 삽입했습니다", "Inserito nello script"],
  not_inserted: ["Nothing to insert: choose at least one column.", "Nichts einzufügen: mindestens eine Spalte wählen.", "Rien à insérer : choisissez au moins une colonne.", "Nada a inserir: escolha ao menos uma coluna.", "挿入するものがありません: 列を 1 つ以上選択してください。", "Nada que insertar: elija al menos una columna.", "没有可插入的内容：请至少选择一列。", "沒有可插入的內容：請至少選擇一欄。", "삽입할 내용이 없습니다. 열을 하나 이상 선택하세요.", "Niente da inserire: scegliere almeno una colonna."],
  multi_line: ["One column per line", "Eine Spalte je Zeile", "Une colonne par ligne", "Uma coluna por linha", "1 行に 1 列", "Una columna por línea", "每行一列", "每行一欄", "한 줄에 한 열", "Una colonna per riga"],
  comments: ["Label comments", "Bezeichnungen als Kommentar", "Libellés en commentaire", "Rótulos como comentário", "ラベルをコメントに", "Etiquetas como comentario", "标签注释", "標籤註解", "레이블 주석", "Etichette come commento"],
  show_table: ["Table display", "Tabellenanzeige", "Affichage en tableau", "Exibir tabela", "テーブル表示", "Mostrar tabla", "表格显示", "表格顯示", "테이블 표시", "Visualizzazione tabella"],
  cancel: ["Cancel", "Abbrechen", "Annuler", "Cancelar", "キャンセル", "Cancelar", "取消", "取消", "취소", "Annulla"],
  err_cancelled: ["Cancelled.", "Abgebrochen.", "Annulé.", "Cancelado.", "キャンセルしました。", "Cancelado.", "已取消。", "已取消。", "취소되었습니다.", "Annullato."],
  err_insecure: ["The password was not sent: this address uses plain http, which is not encrypted, and sending it there was not allowed.", "Das Kennwort wurde nicht gesendet: Diese Adresse verwendet unverschlüsseltes http, und das Senden dorthin wurde nicht erlaubt.", "Le mot de passe n'a pas été envoyé : cette adresse utilise http sans chiffrement et l'envoi n'a pas été autorisé.", "A senha não foi enviada: este endereço usa http sem criptografia e o envio não foi permitido.", "パスワードは送信されませんでした: このアドレスは暗号化されていない http を使用しており、送信は許可されませんでした。", "La contraseña no se envió: esta dirección usa http sin cifrar y no se permitió el envío.", "未发送密码：此地址使用未加密的 http，且未允许发送。", "未傳送密碼：此位址使用未加密的 http，且未允許傳送。", "암호를 보내지 않았습니다. 이 주소는 암호화되지 않은 http를 사용하며 전송이 허용되지 않았습니다.", "La password non è stata inviata: questo indirizzo usa http non cifrato e l'invio non è stato consentito."],
  err_store: ["The editor could not store the assistant's data.", "Der Editor konnte die Daten des Assistenten nicht speichern.", "L'éditeur n'a pas pu enregistrer les données de l'assistant.", "O editor não conseguiu salvar os dados do assistente.", "エディターはアシスタントのデータを保存できませんでした。", "El editor no pudo guardar los datos del asistente.", "编辑器无法保存助手的数据。", "編輯器無法儲存小幫手的資料。", "편집기가 도우미 데이터를 저장하지 못했습니다.", "L'editor non ha potuto salvare i dati dell'assistente."],
  saved_for: ["User and password saved for", "Benutzer und Kennwort gespeichert für", "Utilisateur et mot de passe enregistrés pour", "Usuário e senha salvos para", "ユーザーとパスワードの保存先:", "Usuario y contraseña guardados para", "用户和密码已保存，用于", "使用者和密碼已儲存，用於", "사용자와 암호를 저장한 대상:", "Utente e password salvati per"],
  dropdown: ["Value help dropdown", "Wertehilfe als Dropdown", "Aide à la saisie en liste", "Ajuda de valores em lista", "値ヘルプのドロップダウン", "Ayuda de valores desplegable", "值帮助下拉列表", "值說明下拉清單", "값 도움말 드롭다운", "Aiuto valori a discesa"],
  singletons: ["Singletons", "Singletons", "Singletons", "Singletons", "シングルトン", "Singletons", "单例", "單一實體", "싱글톤", "Singleton"],
  navigation: ["Read along (expand)", "Mitlesen (expand)", "Lire en même temps (expand)", "Ler junto (expand)", "一緒に読み取る (expand)", "Leer a la vez (expand)", "一并读取 (expand)", "一併讀取 (expand)", "함께 읽기 (expand)", "Leggi insieme (expand)"],
  read_rows: ["Rows to read (empty: all)", "Zu lesende Zeilen (leer: alle)", "Lignes à lire (vide : toutes)", "Linhas a ler (vazio: todas)", "読み取る行数 (空: すべて)", "Filas a leer (vacío: todas)", "读取行数（空：全部）", "讀取列數（空白：全部）", "읽을 행 수(비어 있으면 전체)", "Righe da leggere (vuoto: tutte)"],
  key: ["Key", "Schlüssel", "Clé", "Chave", "キー", "Clave", "键", "索引鍵", "키", "Chiave"],
};
function language() {
  const tag = (navigator.language || "en").toLowerCase().replace("-", "_");
  if (tag === "zh_tw" || tag === "zh_hk") return LANGS.indexOf("zh_tw");
  if (tag.startsWith("zh")) return LANGS.indexOf("zh_cn");
  const i = LANGS.indexOf(tag.slice(0, 2));
  return i < 0 ? 0 : i;
}
const LANG = language();
function t(key) { return (TEXTS[key] || [key])[LANG] || TEXTS[key][0]; }

// ---- metadata -------------------------------------------------------------------------
const SAP_NS = "http://www.sap.com/Protocols/SAPData";
const DS_NS = "http://schemas.microsoft.com/ado/2007/08/dataservices/metadata";

// Parses $metadata XML of OData V2, V3 or V4 into {version, sets, singletons, functions,
// typeOf}. Type names may be qualified by a schema's namespace or by its alias; a derived type
// has the keys (when it declares none), properties and navigation properties of its base types
// before its own. Navigation properties are {name, target (qualified type name), many}; a V2
// one finds its target through its association's end. A bound function or action is listed in
// the bound list of every entity set and singleton whose type is (or derives from) the type it
// is bound to. Throws on text that is not metadata.
function parseMetadata(xml) {
  const doc = new DOMParser().parseFromString(xml, "application/xml");
  if (doc.getElementsByTagName("parsererror").length) throw new Error("xml");
  const root = doc.documentElement;
  if (!root || root.localName !== "Edmx") throw new Error("xml");
  const all = function (node, name) { return Array.from(node.getElementsByTagNameNS("*", name)); };
  const children = function (node, name) {
    return Array.from(node.children).filter(function (c) { return c.localName === name; });
  };
  // Edmx 1.0 carries V2 and V3 services: their protocol version is on DataServices.
  let version = root.getAttribute("Version") || "1.0";
  if (version === "1.0") {
    const ds = all(doc, "DataServices")[0];
    const attr = function (name) { return ds ? ds.getAttributeNS(DS_NS, name) || ds.getAttribute("m:" + name) : ""; };
    version = attr("MaxDataServiceVersion") || attr("DataServiceVersion") || "2.0";
  }

  const schemas = all(doc, "Schema");
  const aliases = new Map();
  for (const schema of schemas)
    if (schema.getAttribute("Alias")) aliases.set(schema.getAttribute("Alias"), schema.getAttribute("Namespace") || "");
  const isCollection = function (name) { return /^Collection\(/.test(name || ""); };
  const qualified = function (name) {
    let plain = (name || "").trim().replace(/^Collection\((.*)\)$/, "$1");
    const dot = plain.lastIndexOf(".");
    if (dot > 0 && aliases.has(plain.slice(0, dot))) plain = aliases.get(plain.slice(0, dot)) + plain.slice(dot);
    return plain;
  };

  const typeElements = new Map();   // qualified name -> EntityType or ComplexType element
  const associations = new Map();   // qualified name -> Map(role -> {target, many})
  const operations = [];            // {qualifiedName, element}
  for (const schema of schemas) {
    const ns = schema.getAttribute("Namespace") || "";
    for (const el of Array.from(schema.children)) {
      const name = ns + "." + el.getAttribute("Name");
      if (el.localName === "EntityType" || el.localName === "ComplexType") {
        typeElements.set(name, el);
      } else if (el.localName === "Association") {
        const ends = new Map();
        for (const end of children(el, "End"))
          ends.set(end.getAttribute("Role"), { target: qualified(end.getAttribute("Type")),
                                               many: end.getAttribute("Multiplicity") === "*" });
        associations.set(name, ends);
      } else if (el.localName === "Function" || el.localName === "Action") {
        operations.push({ qualifiedName: name, element: el });
      }
    }
  }

  const ownMembers = function (el) {
    const keys = [];
    for (const key of children(el, "Key"))
      for (const ref of children(key, "PropertyRef")) keys.push(ref.getAttribute("Name"));
    const props = children(el, "Property").map(function (p) {
      return { name: p.getAttribute("Name"), type: p.getAttribute("Type"),
               label: p.getAttributeNS(SAP_NS, "label") || p.getAttribute("sap:label") || "",
               maxLength: parseInt(p.getAttribute("MaxLength") || "0", 10) || 0 };
    });
    const navs = children(el, "NavigationProperty").map(function (n) {
      const type = n.getAttribute("Type");
      if (type) return { name: n.getAttribute("Name"), target: qualified(type), many: isCollection(type) };
      const ends = associations.get(qualified(n.getAttribute("Relationship"))) || new Map();
      const end = ends.get(n.getAttribute("ToRole")) || { target: "", many: false };
      return { name: n.getAttribute("Name"), target: end.target, many: end.many };
    });
    return { keys: keys, props: props, navs: navs };
  };

  const resolved = new Map();
  const typeOf = function (name) {
    const q = qualified(name);
    if (resolved.has(q)) return resolved.get(q);
    const el = typeElements.get(q);
    if (!el) return null;
    resolved.set(q, null); // a base type that leads back here ends the chain
    const own = ownMembers(el);
    const base = el.getAttribute("BaseType") ? typeOf(el.getAttribute("BaseType")) : null;
    const type = { name: q, complex: el.localName === "ComplexType",
                   keys: own.keys.length || !base ? own.keys : base.keys,
                   props: (base ? base.props : []).concat(own.props),
                   navs: (base ? base.navs : []).concat(own.navs),
                   chain: [q].concat(base ? base.chain : []) };
    resolved.set(q, type);
    return type;
  };
  const noType = { name: "", keys: [], props: [], navs: [], chain: [] };

  const inContainer = function (name) {
    return all(doc, name).filter(function (e) { return e.parentNode && e.parentNode.localName === "EntityContainer"; });
  };
  const setOf = function (s, singleton) {
    const type = typeOf(s.getAttribute(singleton ? "Type" : "EntityType")) || noType;
    const sap = function (a) { return s.getAttributeNS(SAP_NS, a); };
    return { kind: "set", singleton: singleton, name: s.getAttribute("Name"), id: s.getAttribute("Name"),
             keys: type.keys, props: type.props, navs: type.navs, chain: type.chain, bound: [],
             creatable: !singleton && sap("creatable") !== "false", updatable: sap("updatable") !== "false",
             deletable: !singleton && sap("deletable") !== "false" };
  };
  const sets = inContainer("EntitySet").map(function (s) { return setOf(s, false); });
  const singletons = inContainer("Singleton").map(function (s) { return setOf(s, true); });

  // What an operation takes and gives, from its declaration (V4) or its import (V2).
  const signature = function (source, rest, returnType) {
    const params = children(source, "Parameter").slice(rest).map(function (p) {
      return { name: p.getAttribute("Name"), type: p.getAttribute("Type"),
               label: p.getAttributeNS(SAP_NS, "label") || "" };
    });
    const rt = children(source, "ReturnType")[0];
    if (!returnType && rt) returnType = rt.getAttribute("Type");
    const result = typeOf(returnType);
    return { params: params, collection: isCollection(returnType),
             result: result ? result.props.map(function (p) { return p.name; }) : null,
             resultKeys: result ? result.keys : [] };
  };

  const functions = [];
  for (const f of inContainer("FunctionImport").concat(inContainer("ActionImport"))) {
    const isAction = f.localName === "ActionImport";
    const decl = f.getAttribute("Function") || f.getAttribute("Action");
    const declared = decl ? operations.filter(function (o) {
      return o.qualifiedName === qualified(decl) && o.element.getAttribute("IsBound") !== "true";
    })[0] : null;
    const method = f.getAttributeNS(DS_NS, "HttpMethod") || (isAction ? "POST" : "GET");
    functions.push(Object.assign({ kind: "function", name: f.getAttribute("Name"), id: f.getAttribute("Name"),
                                   method: method },
                                 signature(declared ? declared.element : f, 0, f.getAttribute("ReturnType"))));
  }
  for (const op of operations) {
    const el = op.element;
    const binding = children(el, "Parameter")[0];
    if (el.getAttribute("IsBound") !== "true" || !binding) continue;
    const target = qualified(binding.getAttribute("Type"));
    const many = isCollection(binding.getAttribute("Type"));
    for (const owner of sets.concat(singletons)) {
      if (owner.chain.indexOf(target) < 0 || (many && owner.singleton)) continue;
      owner.bound.push(Object.assign({ kind: "function", bound: true, owner: owner, name: el.getAttribute("Name"),
                                       id: owner.name + "/" + el.getAttribute("Name"), qualifiedName: op.qualifiedName,
                                       collectionBound: many, method: el.localName === "Action" ? "POST" : "GET" },
                                     signature(el, 1, "")));
    }
  }
  return { version: version, sets: sets, singletons: singletons, functions: functions, typeOf: typeOf };
}

// ---- page state -----------------------------------------------------------------------
const $ = function (id) { return document.getElementById(id); };
// base: the service the metadata in meta came from (the address field may say otherwise);
// loads: how many Loads have started (an answer of an earlier one is stale).
const state = { base: "", meta: null, selected: null, cache: { services: {} }, loads: 0 };

function showMessage(text, kind) {
  const m = $("message");
  m.textContent = text || "";
  m.className = text ? kind : "";
}
// A store call's answer: false gets a message, unless the editor has just said why itself.
let storeErrorShownAt = 0;
function storeResult(ok) {
  if (!ok && Date.now() - storeErrorShownAt > 2000) showMessage(t("err_store"), "error");
  return ok;
}
// Fetches with the Cancel button shown while anything runs.
function fetchService(url, options) {
  $("cancel").hidden = false;
  return Host.fetch(url, options).then(function (result) {
    if (!Host.busy()) $("cancel").hidden = true;
    return result;
  });
}
function serviceOrigin() {
  try { return new URL(serviceBase()).origin; } catch (e) { return ""; }
}
function failureText(result) {
  const kind = Host.failureOf(result);
  if (!kind) return "";
  if (kind === "http") return t("err_http") + " (" + result.status + " " + (result.statusText || "") + ")";
  return t("err_" + kind) + (result && result.error ? " [" + result.error + "]" : "");
}
function fetchOptions() {
  const mode = $("authmode").value;
  const options = { headers: { Accept: "application/json" } };
  if (mode !== "none") options.authmode = mode;
  return options;
}
function serviceBase() { return $("url").value.trim().replace(/\/+$/, "").replace(/\/\$metadata$/, ""); }
function servicePath(set) {
  let path = state.base || serviceBase();
  try { path = new URL(path).pathname; } catch (e) { /* keep as typed */ }
  return set ? path + "/" + set : path;
}

function translatePage() {
  document.documentElement.lang = LANGS[LANG].replace("_", "-");
  for (const el of document.querySelectorAll("[data-t]")) el.textContent = t(el.getAttribute("data-t"));
  for (const el of document.querySelectorAll("[data-tp]")) el.placeholder = t(el.getAttribute("data-tp"));
}

// Every item of the list: entity sets and singletons, each followed by its bound operations,
// then the function imports and action imports.
function allItems() {
  if (!state.meta) return [];
  const items = [];
  for (const owner of state.meta.sets.concat(state.meta.singletons)) items.push.apply(items, [owner].concat(owner.bound));
  return items.concat(state.meta.functions);
}

function renderList() {
  const list = $("list");
  list.textContent = "";
  if (!state.meta) return;
  const filter = $("search").value.trim().toLowerCase();
  const matches = function (i) { return !filter || i.name.toLowerCase().includes(filter); };
  const item = function (entry, className) {
    const li = document.createElement("li");
    li.textContent = entry.name;
    li.dataset.name = entry.id;
    li.className = className + (state.selected === entry ? " selected" : "");
    li.addEventListener("click", function () { select(entry); });
    list.appendChild(li);
  };
  const add = function (title, items) {
    const shown = [];
    for (const i of items) {
      const bound = (i.bound || []).filter(matches);
      if (matches(i) || bound.length) shown.push([i, bound]);
    }
    if (!shown.length) return;
    const g = document.createElement("li");
    g.className = "group";
    g.textContent = title + " (" + shown.length + ")";
    list.appendChild(g);
    for (const entry of shown) {
      item(entry[0], "");
      for (const b of entry[1]) item(b, "bound");
    }
  };
  add(t("entity_sets"), state.meta.sets);
  add(t("singletons"), state.meta.singletons);
  add(t("functions"), state.meta.functions);
}

function checkbox(id, key, checked) {
  return '<label><input type="checkbox" id="' + id + '"' + (checked ? " checked" : "") + "> " + t(key) + "</label>";
}
function escapeHtml(s) {
  return String(s).replace(/[&<>"']/g, function (c) { return "&#" + c.charCodeAt(0) + ";"; });
}
// A script variable that holds one key of an entity set: &V[people_UserName].
function keyVariable(owner, key) { return "&V[" + owner.name.toLowerCase() + "_" + key + "]"; }

function select(item) {
  state.selected = item;
  renderList();
  const d = $("detail");
  if (item.kind === "set") {
    let rows = "";
    for (const p of item.props) {
      const key = item.keys.indexOf(p.name) >= 0;
      rows += "<tr><td><input type=checkbox class=col data-name=\"" + escapeHtml(p.name) + "\" checked></td><td" +
        (key ? ' class="key"' : "") + ">" + escapeHtml(p.name) + "</td><td>" + escapeHtml(p.label) + "</td><td>" +
        escapeHtml(p.type) + "</td></tr>";
    }
    let navs = "";
    for (const n of item.navs)
      navs += '<label><input type="checkbox" class="nav" data-name="' + escapeHtml(n.name) + '"> ' + escapeHtml(n.name) +
        " <small>" + escapeHtml((n.many ? "* " : "") + n.target.split(".").pop()) + "</small></label> ";
    let ops = "";
    for (const op of ["create", "update", "delete"])
      if (item[op === "create" ? "creatable" : op === "update" ? "updatable" : "deletable"])
        ops += '<button class="op" data-op="' + op + '">' + t("insert_op") + " " + op + "</button>";
    d.innerHTML = "<h3>" + escapeHtml(item.name) + "</h3>" +
      '<div id="options">' + checkbox("multiLine", "multi_line", false) + checkbox("comments", "comments", true) +
      checkbox("renderTable", "show_table", false) + checkbox("dropdown", "dropdown", false) + "</div>" +
      "<table><tr><th></th><th>Name</th><th>Label</th><th>Type</th></tr>" + rows + "</table>" +
      (navs ? '<h4>' + t("navigation") + '</h4><div id="navs">' + navs + "</div>" : "") +
      '<div id="read"><label>' + t("read_rows") + ' <input type="number" id="readTop" min="1" style="width:70px"></label>' +
      (item.singleton ? "" : ' $filter <input type="text" id="filter">') + "</div>" +
      '<div class="buttons"><button id="insertRead">' + t("insert_read") + "</button>" + ops +
      '<button id="preview">' + t("preview") + "</button>" +
      (item.singleton ? "" : '<label>$top <input type="number" id="top" value="10" min="1" style="width:60px"></label>') +
      '</div><div id="preview-area"></div>';
    $("insertRead").addEventListener("click", insertRead);
    $("preview").addEventListener("click", preview);
    for (const b of d.querySelectorAll("button.op")) b.addEventListener("click", function () { insertOp(b.dataset.op); });
  } else {
    let keys = "";
    if (item.bound && !item.collectionBound && !item.owner.singleton)
      for (const k of item.owner.keys)
        keys += "<tr><td>" + escapeHtml(k) + '</td><td><input type="text" class="keyval" data-name="' + escapeHtml(k) +
          '" placeholder="' + escapeHtml(keyVariable(item.owner, k)) + '"></td></tr>';
    let rows = "";
    for (const p of item.params)
      rows += "<tr><td>" + escapeHtml(p.name) + "</td><td>" + escapeHtml(p.type) +
        '</td><td><input type="text" class="param" data-name="' + escapeHtml(p.name) + '"></td></tr>';
    d.innerHTML = "<h3>" + escapeHtml(item.name) + " (" + escapeHtml(item.method) + ")" +
      (item.bound ? " &ndash; " + escapeHtml(item.owner.name) : "") + "</h3>" +
      '<div id="options">' + checkbox("multiLine", "multi_line", false) + checkbox("comments", "comments", true) + "</div>" +
      (keys ? "<table><tr><th>" + t("key") + "</th><th></th></tr>" + keys + "</table>" : "") +
      (rows ? "<table><tr><th>Name</th><th>Type</th><th>Value</th></tr>" + rows + "</table>" : "") +
      '<div class="buttons"><button id="insertFunction">' + t("insert_op") + "</button></div>";
    $("insertFunction").addEventListener("click", insertFunction);
  }
}

function chosenColumns() {
  return Array.from(document.querySelectorAll("input.col:checked")).map(function (c) { return c.dataset.name; });
}
function labelsOf(item) {
  const labels = {};
  for (const p of item.props) if (p.label) labels[p.name] = p.label;
  return labels;
}
function reportInsert(ok) { showMessage(ok ? t("inserted") : t("not_inserted"), ok ? "info" : "error"); return ok; }

function readPayload() {
  const item = state.selected;
  const columns = chosenColumns();
  const rows = parseInt($("readTop").value, 10);
  const payload = {
    name: item.name.toLowerCase(), columns: columns, multiLine: $("multiLine").checked,
    comments: $("comments").checked, columnLabels: labelsOf(item), service: servicePath(item.name),
    top: rows > 0 ? String(rows) : "", filter: $("filter") ? $("filter").value : "",
    renderTable: $("renderTable").checked, title: item.name, annotations: {}, columnSizes: {},
  };
  for (const k of item.keys) payload.annotations[k] = "key";
  for (const p of item.props) if (p.maxLength) payload.columnSizes[p.name] = Math.min(Math.max(p.maxLength, 5), 40);
  // The navigation properties chosen are read along, each into a table of its own.
  const expand = [];
  for (const box of document.querySelectorAll("input.nav:checked")) {
    const nav = item.navs.find(function (n) { return n.name === box.dataset.name; });
    const target = nav && state.meta.typeOf(nav.target);
    if (!target || !target.props.length) continue;
    const element = { var: payload.name + "_" + nav.name.toLowerCase(), nav: nav.name,
                      columns: target.props.map(function (p) { return p.name; }),
                      labels: labelsOf(target), annotations: {} };
    for (const k of target.keys) element.annotations[k] = "key";
    expand.push(element);
  }
  if (expand.length) payload.expandTables = expand;
  if ($("dropdown").checked) {
    payload.dropdown = true;
    payload.ddl = { tableVar: item.name.toLowerCase(), structVar: item.name.toLowerCase() + "_row",
                    service: servicePath(item.name), refer: "V[" + (item.keys[0] || columns[0] || "value") + "]",
                    label: (item.props[0] && item.props[0].label) || item.name, columns: columns,
                    columnLabels: labelsOf(item) };
  }
  return payload;
}
function insertRead() {
  return Host.call("GenerateTable", JSON.stringify(readPayload())).then(reportInsert);
}
function insertOp(op) {
  const item = state.selected;
  const columns = chosenColumns();
  const payload = { op: op, name: item.name.toLowerCase(), service: servicePath(item.name),
    multiLine: $("multiLine").checked, comments: $("comments").checked, keys: item.keys,
    keyLabels: labelsOf(item), values: columns.filter(function (c) { return item.keys.indexOf(c) < 0; }),
    valueLabels: labelsOf(item), valuesEmitAll: true };
  return Host.call("GenerateEntityOp", JSON.stringify(payload)).then(reportInsert);
}
// The key of one entity of owner as the service's address takes it: ('a') or (7), or
// (A='a',B=7) for a key of several properties; a key left empty is read from its variable.
function keyPredicate(owner) {
  const parts = owner.keys.map(function (k) {
    const input = document.querySelector('input.keyval[data-name="' + k + '"]');
    const value = (input ? input.value.trim() : "").replace(/"/g, "") || keyVariable(owner, k);
    const prop = owner.props.find(function (p) { return p.name === k; });
    const literal = prop && prop.type === "Edm.String" ? "'" + value.replace(/'/g, "''") + "'" : value;
    return owner.keys.length > 1 ? k + "=" + literal : literal;
  });
  return "(" + parts.join(",") + ")";
}
// A bound operation is called on its entity (or its entity set, or singleton) by its
// namespace-qualified name.
function operationService(item) {
  if (!item.bound) return servicePath(item.name);
  const owner = item.owner;
  const entity = owner.singleton || item.collectionBound ? "" : keyPredicate(owner);
  return servicePath(owner.name) + entity + "/" + item.qualifiedName;
}
function insertFunction() {
  const item = state.selected;
  const values = {}, labels = {};
  for (const input of document.querySelectorAll("input.param")) if (input.value) values[input.dataset.name] = input.value;
  for (const p of item.params) if (p.label) labels[p.name] = p.label;
  const payload = { name: item.name.toLowerCase(), service: operationService(item), method: item.method,
    multiLine: $("multiLine").checked, comments: $("comments").checked,
    params: item.params.map(function (p) { return p.name; }), paramValues: values, paramLabels: labels };
  if (item.result) {
    payload.result = { columns: item.result, collection: item.collection };
    payload.resultAnnotations = {};
    for (const k of item.resultKeys) payload.resultAnnotations[k] = "key";
  }
  return Host.call("GenerateFunction", JSON.stringify(payload)).then(reportInsert);
}

// A value as the preview shows it: structured values (complex, collections) as JSON text
// without the V2 bookkeeping members.
function cellText(value) {
  if (value === null || value === undefined) return "";
  if (typeof value !== "object") return String(value);
  return JSON.stringify(value, function (k, v) { return k === "__metadata" || k === "__deferred" ? undefined : v; });
}

// Shows a few rows of the item's data; true once they are shown.
function preview() {
  const item = state.selected;
  let url = state.base + "/" + encodeURIComponent(item.name) + "?$format=json";
  if (!item.singleton) {
    url += "&$top=" + Math.max(1, parseInt($("top").value || "10", 10) || 10);
    if ($("filter").value) url += "&$filter=" + encodeURIComponent($("filter").value);
  }
  showMessage(t("loading"), "info");
  return fetchService(url, fetchOptions()).then(function (result) {
    if (state.selected !== item) return false; // another item is shown by now
    const failure = failureText(result);
    if (failure) { showMessage(failure, "error"); return false; }
    showMessage("", "");
    let data = {};
    try { data = JSON.parse(result.body || "{}"); } catch (e) { showMessage(t("err_xml"), "error"); return false; }
    let rows = data && data.d !== undefined ? (data.d && data.d.results) || data.d : Array.isArray(data.value) ? data.value : data;
    if (!Array.isArray(rows)) rows = rows && typeof rows === "object" ? [rows] : [];
    const columns = chosenColumns();
    let html = "<table><tr>" + columns.map(function (c) { return "<th>" + escapeHtml(c) + "</th>"; }).join("") + "</tr>";
    for (const row of rows)
      html += "<tr>" + columns.map(function (c) { return "<td>" + escapeHtml(cellText(row[c])) + "</td>"; }).join("") + "</tr>";
    $("preview-area").innerHTML = '<div id="preview-table">' + html + "</table></div>";
    return true;
  });
}

// Forgets the service shown: its list and the detail of its item.
function clearService() {
  state.meta = null;
  state.base = "";
  state.selected = null;
  renderList();
  $("detail").textContent = "";
}

function useMetadata(xml, fromCache, base) {
  let meta;
  try { meta = parseMetadata(xml); } catch (e) { clearService(); showMessage(t("err_xml"), "error"); return false; }
  state.meta = meta;
  state.base = base;
  state.selected = null;
  renderList();
  $("detail").textContent = "";
  showMessage(t("loaded") + " (OData " + meta.version + ", " + meta.sets.length + " / " +
              meta.functions.length + ")" + (fromCache ? " [cache]" : ""), "info");
  return true;
}

// Loads the service's metadata (from the cache unless reload), remembering the service. Only
// the latest Load counts: the answer of an earlier one that comes later is dropped. A Load
// that fails clears the list and the detail of the service shown before.
function load(reload) {
  const base = serviceBase();
  if (!base) return Promise.resolve(false);
  const loadNumber = ++state.loads;
  const current = function () { return loadNumber === state.loads; };
  const cached = state.cache.services[base];
  if (!reload && cached && cached.metadata) return Promise.resolve(useMetadata(cached.metadata, true, base));
  showMessage(t("loading"), "info");
  return saveSettings().then(function () {
    if (!current()) return null;
    const options = fetchOptions();
    options.headers = { Accept: "application/xml" };
    return fetchService(base + "/$metadata", options);
  }).then(function (result) {
    if (!current() || !result) return false;
    const failure = failureText(result);
    if (failure) { clearService(); showMessage(failure, "error"); return false; }
    if (!useMetadata(result.body || "", false, base)) return false;
    const entry = { metadata: result.body, loaded: new Date().toISOString() };
    state.cache.services[base] = entry;
    Host.call("UpdateCache", base, JSON.stringify(entry)).then(storeResult);
    fillKnown();
    return true;
  }, function (e) {
    if (!current()) return false;
    clearService();
    showMessage(t("err_network") + " " + e.message, "error");
    return false;
  });
}

// The certificate switch belongs to the service's origin (the editor keeps it per origin);
// the page remembers it per origin too, to show it again.
let tlsByOrigin = {};
function saveSettings() {
  const origin = serviceOrigin();
  return Host.call("GetSettings").then(function (text) {
    let settings = {};
    try { settings = JSON.parse(text) || {}; } catch (e) { settings = {}; }
    settings.origin = origin;
    settings.tlsIgnore = $("tlsIgnore").checked;
    if (origin) tlsByOrigin[origin] = settings.tlsIgnore;
    settings.tlsIgnoreByOrigin = tlsByOrigin;
    settings.lastService = serviceBase();
    settings.authmode = $("authmode").value;
    return Host.call("SetSettings", JSON.stringify(settings)).then(storeResult);
  });
}

function fillKnown() {
  const known = $("known");
  known.textContent = "";
  for (const name of Object.keys(state.cache.services)) {
    const o = document.createElement("option");
    o.value = name;
    known.appendChild(o);
  }
}

function start() {
  translatePage();
  $("authmode").addEventListener("change", function () {
    $("auth").className = $("authmode").value === "basic" ? "shown" : "";
  });
  $("load").addEventListener("click", function () { load(true); });
  $("url").addEventListener("keydown", function (e) { if (e.key === "Enter") load(false); });
  $("search").addEventListener("input", renderList);
  $("forget").addEventListener("click", function () {
    Host.call("ClearCache").then(function (ok) {
      if (storeResult(ok)) { state.cache = { services: {} }; fillKnown(); }
    });
  });
  $("cancel").addEventListener("click", function () { Host.cancelAll(); });
  $("url").addEventListener("change", function () {
    const origin = serviceOrigin();
    if (origin && origin in tlsByOrigin) $("tlsIgnore").checked = tlsByOrigin[origin] === true;
  });
  // The credentials are for the service shown: the editor sends them there only.
  $("saveCredentials").addEventListener("click", function () {
    const origin = serviceOrigin();
    const creds = { authmode: "basic", username: $("username").value, password: $("password").value, origin: origin };
    $("password").value = "";
    Host.call("SetCredentials", JSON.stringify(creds)).then(function (ok) {
      if (storeResult(ok)) showMessage(t("saved_for") + " " + (origin || "-"), "info");
    });
  });
  $("clearCredentials").addEventListener("click", function () {
    Host.call("ClearCredentials").then(function (ok) { if (storeResult(ok)) $("username").value = ""; });
  });
  setTimeout(function () { if (!Host.available()) showMessage(t("no_host"), "error"); }, 3000);
  Host.ready.then(function (host) {
    if ($("message").textContent === t("no_host")) showMessage("", "");
    host.storeFailed.connect(function (message) {
      storeErrorShownAt = Date.now();
      showMessage(message, "error");
    });
    Promise.all([Host.call("LoadCache"), Host.call("GetSettings"), Host.call("GetCredentials")]).then(function (r) {
      try { state.cache = JSON.parse(r[0]); } catch (e) { state.cache = { services: {} }; }
      if (!state.cache.services) state.cache.services = {};
      fillKnown();
      let settings = {};
      try { settings = JSON.parse(r[1]) || {}; } catch (e) { settings = {}; }
      if (settings.lastService) $("url").value = settings.lastService;
      if (settings.tlsIgnoreByOrigin && typeof settings.tlsIgnoreByOrigin === "object")
        tlsByOrigin = settings.tlsIgnoreByOrigin;
      $("tlsIgnore").checked = settings.tlsIgnore === true;
      if (settings.authmode) $("authmode").value = settings.authmode;
      $("auth").className = $("authmode").value === "basic" ? "shown" : "";
      let creds = {};
      try { creds = JSON.parse(r[2]) || {}; } catch (e) { creds = {}; }
      if (creds.username) $("username").value = creds.username;
    });
  });
}

// For the editor's tests and for scripting the page.
window.ODataAssistant = { load: load, select: function (name) {
  const items = allItems();
  const item = items.find(function (i) { return i.id === name; }) || items.find(function (i) { return i.name === name; });
  if (item) select(item);
  return !!item;
}, insertRead: insertRead, insertOp: insertOp, insertFunction: insertFunction, preview: preview, state: state,
   cancel: function () { return Host.cancelAll(); },
   parseMetadata: parseMetadata };

document.addEventListener("DOMContentLoaded", start);
