-- Schema of the embedded plant database: the plant tables the report reads, under the
-- plant's own names and Oracle-like declared types, plus the tables of the session contract
-- (users, role, company permissions, schema marker).
-- Dates are text in one canonical form, 'YYYY-MM-DD HH:MM:SS', so equality behaves like
-- Oracle's DATE and bound date parameters compare with them directly.

-- Fiscal: companies (plants).
CREATE TABLE empresa (
  codigo_empresa NUMBER(4,0) NOT NULL PRIMARY KEY,
  razao_social   VARCHAR2(60) NOT NULL,
  cidade         VARCHAR2(40),
  uf             VARCHAR2(2),
  sif            NUMBER(6,0)
);
CREATE INDEX empresa_razao_social ON empresa(razao_social);

-- Livestock side: destinations, purchases, slaughter lots and records, plant parameters.
CREATE TABLE destino_abate (
  id_destino_abate NUMBER(10,0) NOT NULL PRIMARY KEY,
  descricao        VARCHAR2(60) NOT NULL,
  sigla            VARCHAR2(10),
  tipo_destino     VARCHAR2(1) NOT NULL
);
CREATE INDEX destino_abate_tipo ON destino_abate(tipo_destino, descricao);

CREATE TABLE ordem_compra_gado (
  id_ordem_compra_gado NUMBER(10,0) NOT NULL PRIMARY KEY,
  codigo_empresa       NUMBER(4,0) NOT NULL,
  data_compra          DATE
);
CREATE INDEX ordem_compra_gado_empresa ON ordem_compra_gado(codigo_empresa);

CREATE TABLE lote_abate (
  id_lote_abate        NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10,0),
  data                 DATE,
  id_destino_abate     NUMBER(10,0)
);
CREATE INDEX lote_abate_ordem_compra ON lote_abate(id_ordem_compra_gado);
CREATE INDEX lote_abate_data ON lote_abate(data);
CREATE INDEX lote_abate_destino ON lote_abate(id_destino_abate);

-- One row per animal slaughtered; the provenance columns hold destination codes.
CREATE TABLE registro_abate (
  id_registro_abate  NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_lote_abate      NUMBER(10,0),
  codigo_empresa     NUMBER(4,0),
  data_abate         DATE,
  id_destino_abate   NUMBER(10,0),
  procedencia_curral NUMBER(10,0),
  procedencia_calha  NUMBER(10,0),
  procedencia_final  NUMBER(10,0),
  procedencia_camara NUMBER(10,0)
);
CREATE INDEX registro_abate_lote ON registro_abate(id_lote_abate);
CREATE INDEX registro_abate_registro_lote ON registro_abate(id_registro_abate, id_lote_abate);
CREATE INDEX registro_abate_empresa ON registro_abate(codigo_empresa);
CREATE INDEX registro_abate_data ON registro_abate(data_abate);

CREATE TABLE parametros (
  codigo_empresa                 NUMBER(4,0) NOT NULL PRIMARY KEY,
  utiliza_desclassificacao_banda VARCHAR2(1)
);

CREATE TABLE pesagem_desossa (
  id_pesagem_desossa NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_ordem_producao  NUMBER(10,0),
  id_lote_entrada    NUMBER(10,0),
  peso               NUMBER(12,3)
);
CREATE INDEX pesagem_desossa_ordem ON pesagem_desossa(id_ordem_producao, id_lote_entrada);
CREATE INDEX pesagem_desossa_lote ON pesagem_desossa(id_lote_entrada);

-- Production planning: lines, production tables and their items, orders, quartering, boxes.
CREATE TABLE linha_producao (
  id_linha_producao NUMBER(10,0) NOT NULL PRIMARY KEY,
  codigo_empresa    NUMBER(4,0) NOT NULL,
  descricao         VARCHAR2(40),
  tipo_processo     VARCHAR2(1)
);
CREATE INDEX linha_producao_empresa ON linha_producao(codigo_empresa, tipo_processo);

CREATE TABLE tabela_pcp (
  id_tabela_pcp     NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_linha_producao NUMBER(10,0),
  data_programacao  DATE
);
CREATE INDEX tabela_pcp_linha ON tabela_pcp(id_linha_producao);
CREATE INDEX tabela_pcp_data ON tabela_pcp(data_programacao);

CREATE TABLE item_tabela_pcp (
  id_item_tabela_pcp NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_tabela_pcp      NUMBER(10,0),
  data_abate         DATE,
  rastreabilidade    VARCHAR2(60)
);
CREATE INDEX item_tabela_pcp_tabela ON item_tabela_pcp(id_tabela_pcp);

CREATE TABLE ordem_producao (
  id_ordem_producao NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_tabela_pcp     NUMBER(10,0)
);
CREATE INDEX ordem_producao_tabela ON ordem_producao(id_tabela_pcp);

CREATE TABLE quarteio (
  id_quarteio       NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_lote_entrada   NUMBER(10,0),
  id_registro_abate NUMBER(10,0)
);
CREATE INDEX quarteio_lote ON quarteio(id_lote_entrada, id_registro_abate);
CREATE INDEX quarteio_registro ON quarteio(id_registro_abate);

-- One row per box entering stock; id_item_pedido_lote is set once the box is allocated.
CREATE TABLE lote_entrada (
  id_lote_entrada     NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_tabela_pcp       NUMBER(10,0),
  id_item_tabela_pcp  NUMBER(10,0),
  sequencial_produto  NUMBER(10,0),
  peso                NUMBER(12,3),
  data_impressa       DATE,
  id_item_pedido_lote NUMBER(10,0)
);
CREATE INDEX lote_entrada_item_pedido_lote ON lote_entrada(id_item_pedido_lote);
CREATE INDEX lote_entrada_tabela ON lote_entrada(id_tabela_pcp);
CREATE INDEX lote_entrada_item_tabela ON lote_entrada(id_item_tabela_pcp);
CREATE INDEX lote_entrada_produto ON lote_entrada(sequencial_produto, id_tabela_pcp);
-- The report reads a product's boxes per production-table item.
CREATE INDEX lote_entrada_produto_item ON lote_entrada(sequencial_produto, id_item_tabela_pcp);

-- Sales: products, orders, order items, sales orders, allocated boxes.
CREATE TABLE produto (
  sequencial_produto NUMBER(10,0) NOT NULL PRIMARY KEY,
  codigo_produto     NUMBER(10,0) NOT NULL,
  descricao          VARCHAR2(60) NOT NULL,
  especie_volume     VARCHAR2(20)
);
CREATE INDEX produto_descricao ON produto(descricao);

CREATE TABLE pedido (
  sequencial_pedido NUMBER(10,0) PRIMARY KEY,
  codigo_empresa    NUMBER(4,0) NOT NULL,
  data_faturamento  DATE
);
CREATE INDEX pedido_empresa_data ON pedido(codigo_empresa, data_faturamento);

CREATE TABLE ordem_venda (
  id_ordem_venda   NUMBER(10,0) NOT NULL PRIMARY KEY,
  id_destino_abate NUMBER(10,0)
);
CREATE INDEX ordem_venda_destino ON ordem_venda(id_destino_abate);

CREATE TABLE item_pedido (
  sequencial_item_pedido NUMBER(10,0) NOT NULL PRIMARY KEY,
  sequencial_pedido      NUMBER(10,0),
  id_ordem_venda         NUMBER(10,0)
);
CREATE INDEX item_pedido_pedido ON item_pedido(sequencial_pedido);
CREATE INDEX item_pedido_ordem_venda ON item_pedido(id_ordem_venda);

CREATE TABLE item_pedido_lote (
  id_item_pedido_lote    NUMBER(10,0) NOT NULL PRIMARY KEY,
  sequencial_item_pedido NUMBER(10,0),
  sequencial_produto     NUMBER(10,0),
  peso                   NUMBER(12,3)
);
CREATE INDEX item_pedido_lote_item ON item_pedido_lote(sequencial_item_pedido);
CREATE INDEX item_pedido_lote_produto ON item_pedido_lote(sequencial_produto);

-- Session contract. Passwords are Argon2id strings (libsodium's crypto_pwhash_str: salt and
-- limits inside the string, sal empty, iteracoes 0); rows of earlier versions hold a
-- PBKDF2-HMAC-SHA256 hash with its salt and iteration count.
CREATE TABLE kerva_usuario (
  nome      VARCHAR2(30) NOT NULL PRIMARY KEY,  -- upper-case, like Oracle's USER
  sal       BLOB NOT NULL,
  iteracoes NUMBER(10,0) NOT NULL,
  hash      BLOB NOT NULL
);

CREATE TABLE kerva_papel (
  nome      VARCHAR2(30) NOT NULL PRIMARY KEY,
  sal       BLOB NOT NULL,
  iteracoes NUMBER(10,0) NOT NULL,
  hash      BLOB NOT NULL
);

CREATE TABLE kerva_permissao_empresa (
  usuario        VARCHAR2(30) NOT NULL,
  codigo_empresa NUMBER(4,0) NOT NULL,
  PRIMARY KEY (usuario, codigo_empresa)
);

-- Marks a file as a plant database; checked on every connect.
CREATE TABLE kerva_schema (
  versao NUMBER(4,0) NOT NULL
);
INSERT INTO kerva_schema (versao) VALUES (1);
